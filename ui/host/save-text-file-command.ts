// Loaded on the first save only: a chunk of its own.
import { invokeHostCommand } from './invoke-host-command';

/**
 * Asks the user where to save `text` and writes it there. Resolves with the
 * saved file's name, or null when the user cancelled; the host's refusal or
 * failure text rejects.
 */
export function saveTextFileCommand(suggestedName: string, text: string): Promise<string | null> {
  return invokeHostCommand<string | null>('saveTextFile', { suggestedName, text });
}
