import type { Random } from './random';
import type { Page, Rect, SymbolImage } from './scenes';

export interface PageStyle {
  width: number;
  height: number;
  background: string;
  ink: string;
}

const overlaps = (a: Rect, b: Rect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/**
 * A setup page around the symbol: a header bar, lines of text and a field for
 * the manual key, none of them inside the symbol's own quiet zone.
 */
export function setupPage(random: Random, style: PageStyle, symbol: SymbolImage): Page {
  const { width, height } = style;
  const header = Math.round(height * random.between(0.05, 0.09));
  const at = {
    x: random.between(0.1, 0.9) * (width - symbol.size),
    y: header + random.between(0.15, 0.85) * (height - header - symbol.size),
  };
  const keepClear = { x: at.x, y: at.y, width: symbol.size, height: symbol.size };
  const decorations: Rect[] = [{ x: 0, y: 0, width, height: header }];
  const lineHeight = Math.max(6, Math.round(height * 0.012));
  for (let tries = 0; tries < 60 && decorations.length < 14; tries++) {
    const line = {
      x: random.between(0.03, 0.7) * width,
      y: random.between(header + lineHeight, height - 2 * lineHeight),
      width: random.between(0.08, 0.3) * width,
      height: lineHeight * random.pick([1, 1, 1, 2, 3]),
    };
    if (line.x + line.width < width && !overlaps(line, keepClear)) decorations.push(line);
  }
  return { ...style, symbol, at, decorations };
}

/** A page that is only the symbol: a tightly cropped screenshot. */
export function croppedPage(background: string, symbol: SymbolImage): Page {
  return {
    width: symbol.size,
    height: symbol.size,
    background,
    ink: background,
    symbol,
    at: { x: 0, y: 0 },
    decorations: [],
  };
}
