// Loaded on the first copy only: a chunk of its own.
import { invokeHostCommand } from './invoke-host-command';

/** Replaces the clipboard's content with `text`; the host's failure text rejects. */
export function writeClipboardText(text: string): Promise<undefined> {
  return invokeHostCommand<undefined>('writeClipboardText', { text });
}
