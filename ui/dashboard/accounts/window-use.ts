/**
 * Whether someone is using the window: it has the focus and was touched (a
 * pointer move, a press, a key, a wheel turn) within the idle time. A window
 * left focused for an hour with nobody at it is then as cheap as one in the
 * background. The idle time is a minute; a test may shorten it with the
 * local-storage key below.
 */
const idleStorageKey = 'mossgate.idleSeconds';
const defaultIdleMs = 60_000;
const inputEvents = ['pointermove', 'pointerdown', 'keydown', 'wheel', 'touchstart'] as const;

function idleMs(): number {
  const seconds = Number(globalThis.localStorage?.getItem(idleStorageKey));
  return Number.isFinite(seconds) && seconds > 0 ? seconds * 1000 : defaultIdleMs;
}

const listeners = new Set<() => void>();
let lastInput = performance.now();
let inUse = document.hasFocus();
let idleTimer: ReturnType<typeof setTimeout> | undefined;

function update() {
  const now = document.hasFocus() && performance.now() - lastInput < idleMs();
  if (now === inUse) return;
  inUse = now;
  for (const changed of listeners) changed();
}

/** One timer for the whole page, armed for when the last input grows old. */
function armIdleTimer() {
  clearTimeout(idleTimer);
  idleTimer = undefined;
  if (!inUse) return;
  const left = lastInput + idleMs() - performance.now();
  idleTimer = setTimeout(
    () => {
      update();
      armIdleTimer();
    },
    Math.max(left, 0),
  );
}

function onInput() {
  lastInput = performance.now();
  // A moving pointer arms nothing while the window is in use: the timer checks the age when it fires.
  if (!inUse) {
    update();
    armIdleTimer();
  } else if (idleTimer === undefined) {
    armIdleTimer();
  }
}

function onFocusChange() {
  // Coming back to the window counts as input: someone chose it.
  if (document.hasFocus()) lastInput = performance.now();
  update();
  armIdleTimer();
}

export function windowInUse(): boolean {
  return inUse;
}

/** Calls `changed` whenever the window comes into use or goes out of it; returns the unsubscribe. */
export function onWindowUseChange(changed: () => void): () => void {
  if (listeners.size === 0) {
    for (const type of inputEvents) {
      window.addEventListener(type, onInput, { capture: true, passive: true });
    }
    window.addEventListener('focus', onFocusChange);
    window.addEventListener('blur', onFocusChange);
    onFocusChange();
  }
  listeners.add(changed);
  return () => {
    listeners.delete(changed);
    if (listeners.size > 0) return;
    for (const type of inputEvents) window.removeEventListener(type, onInput, { capture: true });
    window.removeEventListener('focus', onFocusChange);
    window.removeEventListener('blur', onFocusChange);
    clearTimeout(idleTimer);
    idleTimer = undefined;
  };
}
