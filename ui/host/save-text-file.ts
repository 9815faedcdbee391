import { lazyModule } from './lazy-module';

const fileModule = lazyModule(() => import('./save-file-command'));

/**
 * Asks where to save `text` with the desktop's own save dialog and writes it
 * there; resolves with the chosen file's name, or null when the user cancels.
 */
export async function saveTextFile(suggestedName: string, text: string): Promise<string | null> {
  const { saveTextFileCommand } = await fileModule();
  return saveTextFileCommand(suggestedName, text);
}
