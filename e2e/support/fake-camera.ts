import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Browser } from 'playwright-core';
import { launchBrowser } from './browser';
import { writeQrVideo } from './qr-images';

export interface CameraBrowser {
  readonly browser: Browser;
  close(): Promise<void>;
}

/** Chromium whose fake camera shows the QR codes of `texts`, a second each, in a loop. */
export async function launchCameraBrowser(
  texts: string | readonly string[],
): Promise<CameraBrowser> {
  const videoDir = mkdtempSync(join(tmpdir(), 'mossgate-camera-'));
  const video = join(videoDir, 'qr.y4m');
  writeQrVideo(video, texts);
  const browser = await launchBrowser([
    '--use-fake-device-for-media-stream',
    `--use-file-for-fake-video-capture=${video}`,
  ]);
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(videoDir, { recursive: true, force: true });
    },
  };
}
