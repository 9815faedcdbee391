// QR codes for the enrolment roads: a PNG to import, and a Y4M video that
// Chromium's fake camera plays in a loop.
import { writeFileSync } from 'node:fs';
import QRCode from 'qrcode';

export function qrPng(text: string): Promise<Buffer> {
  return QRCode.toBuffer(text, { type: 'png', margin: 4, scale: 8 });
}

const width = 640;
const height = 480;

/**
 * Writes a 640 × 480 video (4:2:0, grey, 10 frames a second) that shows each
 * QR code of `texts` for a second in turn, centred on white, dark modules
 * black, to `file`. Chromium's fake camera plays it in a loop.
 */
export function writeQrVideo(file: string, texts: string | readonly string[]): void {
  const frames = (typeof texts === 'string' ? [texts] : texts).map(qrFrame);
  const header = Buffer.from(`YUV4MPEG2 W${width} H${height} F10:1 Ip A1:1 C420jpeg\n`);
  const shown = frames.flatMap((frame) => Array.from({ length: 10 }, () => frame));
  writeFileSync(file, Buffer.concat([header, ...shown]));
}

function qrFrame(text: string): Buffer {
  const { modules } = QRCode.create(text, { errorCorrectionLevel: 'M' });
  const quiet = 4;
  const scale = Math.floor(360 / (modules.size + 2 * quiet));
  const left = Math.floor((width - modules.size * scale) / 2);
  const top = Math.floor((height - modules.size * scale) / 2);
  const luma = Buffer.alloc(width * height, 235);
  for (let row = 0; row < modules.size; row += 1) {
    for (let column = 0; column < modules.size; column += 1) {
      if (!modules.get(row, column)) continue;
      for (let y = 0; y < scale; y += 1) {
        const start = (top + row * scale + y) * width + left + column * scale;
        luma.fill(16, start, start + scale);
      }
    }
  }
  const chroma = Buffer.alloc((width / 2) * (height / 2), 128);
  return Buffer.concat([Buffer.from('FRAME\n'), luma, chroma, chroma]);
}
