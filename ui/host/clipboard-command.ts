// Loaded on the first copy only: a chunk of its own.
import { invokeHostCommand } from './invoke-host-command';

/**
 * Replaces the clipboard's content with `text`; the host's failure text
 * rejects. With `forgetAfterSeconds`, the host clears the text that much later
 * if the clipboard still holds it.
 */
export function writeClipboardText(text: string, forgetAfterSeconds?: number): Promise<undefined> {
  const args = forgetAfterSeconds === undefined ? { text } : { text, forgetAfterSeconds };
  return invokeHostCommand<undefined>('writeClipboardText', args);
}
