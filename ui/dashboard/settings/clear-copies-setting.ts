import type { CopyOptions } from '../../host';

/**
 * Whether copied codes and passwords are cleared from the clipboard after a
 * while: on unless the person turned it off, kept in the page's local storage
 * so that it outlives the session. The delay is 30 seconds; a test may shorten
 * it with the second key.
 */
const storageKey = 'mossgate.clearCopies';
const delayStorageKey = 'mossgate.clearCopiesSeconds';
export const clearCopiesSeconds = 30;

export function clearsCopies(): boolean {
  return globalThis.localStorage?.getItem(storageKey) !== 'off';
}

export function setClearsCopies(on: boolean): void {
  globalThis.localStorage?.setItem(storageKey, on ? 'on' : 'off');
}

/** The host clears nothing later than an hour, so a longer test delay is ignored. */
function delaySeconds(): number {
  const seconds = Number(globalThis.localStorage?.getItem(delayStorageKey));
  return Number.isInteger(seconds) && seconds > 0 && seconds <= 3600 ? seconds : clearCopiesSeconds;
}

type CopyText = (text: string, options?: CopyOptions) => Promise<void>;

/** `copy`, asking the host to forget each copy when the setting is on (read at every copy). */
export function forgettingCopies(copy: CopyText): (text: string) => Promise<void> {
  return (text) => copy(text, clearsCopies() ? { forgetAfterSeconds: delaySeconds() } : {});
}
