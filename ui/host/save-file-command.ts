// Loaded on the first save only: a chunk of its own.
import { invokeHostCommand } from './invoke-host-command';

export function saveTextFileCommand(suggestedName: string, text: string): Promise<string | null> {
  return invokeHostCommand<string | null>('saveTextFile', { suggestedName, text });
}
