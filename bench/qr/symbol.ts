import QRCode from 'qrcode';
import type { SymbolImage } from './scenes';

export interface SymbolStyle {
  errorCorrection: 'L' | 'M' | 'Q' | 'H';
  modulePx: number;
  /** Quiet zone in modules. */
  margin: number;
  dark: string;
  light: string;
}

/** Writes the payload's symbol as a PNG; returns it with its size and module count. */
export async function renderSymbol(
  file: string,
  payload: string,
  style: SymbolStyle,
): Promise<SymbolImage & { modules: number }> {
  const modules = QRCode.create(payload, { errorCorrectionLevel: style.errorCorrection }).modules
    .size;
  await QRCode.toFile(file, payload, {
    type: 'png',
    errorCorrectionLevel: style.errorCorrection,
    margin: style.margin,
    scale: style.modulePx,
    color: { dark: `${style.dark}ff`, light: `${style.light}ff` },
  });
  return { file, size: (modules + 2 * style.margin) * style.modulePx, modules };
}
