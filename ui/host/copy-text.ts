import { lazyModule } from './lazy-module';

const clipboardModule = lazyModule(() => import('./clipboard-command'));

export interface CopyOptions {
  /** Clear the text this many seconds later if the clipboard still holds it. */
  readonly forgetAfterSeconds?: number;
}

/**
 * Writes `text` to the clipboard through the host; rejects with the host's
 * text. There is no fallback outside the desktop host: a page without it
 * cannot copy at all, so there is nothing it could clear either.
 */
export async function copyText(text: string, options: CopyOptions = {}): Promise<void> {
  const { writeClipboardText } = await clipboardModule();
  return writeClipboardText(text, options.forgetAfterSeconds);
}
