// Loaded on the first opened link only: a chunk of its own.
import { invokeHostCommand } from './invoke-host-command';

/** Hands `url` to the default browser; the host's refusal or failure text rejects. */
export function openUrlInBrowser(url: string): Promise<undefined> {
  return invokeHostCommand<undefined>('openUrlInBrowser', { url });
}
