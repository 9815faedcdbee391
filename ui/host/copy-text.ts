import { lazyModule } from './lazy-module';

const clipboardModule = lazyModule(() => import('./clipboard-command'));

/** Writes `text` to the clipboard through the host; rejects with the host's text. */
export async function copyText(text: string): Promise<void> {
  const { writeClipboardText } = await clipboardModule();
  return writeClipboardText(text);
}
