import { lazyModule } from './lazy-module';

const saveFileModule = lazyModule(() => import('./save-text-file-command'));

/**
 * Saves `text` to a file the user chooses in the desktop's save chooser, which
 * proposes `suggestedName`. Resolves with the saved file's name, or null when
 * the user cancelled; rejects with the host's text on refusal or failure.
 */
export async function saveTextFile(suggestedName: string, text: string): Promise<string | null> {
  const { saveTextFileCommand } = await saveFileModule();
  return saveTextFileCommand(suggestedName, text);
}
