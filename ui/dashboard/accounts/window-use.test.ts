import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

let focused = true;

/** A fresh copy of the module, as a page load would have it. */
async function freshWindowUse() {
  vi.resetModules();
  return import('./window-use');
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance'] });
  focused = true;
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
});
afterEach(() => {
  localStorage.clear();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the window in use', () => {
  it('goes out of use a minute after the last input, and back at the next', async () => {
    const { onWindowUseChange, windowInUse } = await freshWindowUse();
    const changed = vi.fn();
    const stop = onWindowUseChange(changed);
    expect(windowInUse()).toBe(true);
    await vi.advanceTimersByTimeAsync(40_000);
    window.dispatchEvent(new Event('pointermove'));
    await vi.advanceTimersByTimeAsync(59_000);
    expect(windowInUse()).toBe(true);
    await vi.advanceTimersByTimeAsync(1_000);
    expect(windowInUse()).toBe(false);
    expect(changed).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'a' }));
    expect(windowInUse()).toBe(true);
    expect(changed).toHaveBeenCalledTimes(2);
    stop();
  });

  it('is out of use while another window has the focus, whatever the input', async () => {
    const { onWindowUseChange, windowInUse } = await freshWindowUse();
    const stop = onWindowUseChange(() => undefined);
    focused = false;
    window.dispatchEvent(new Event('blur'));
    expect(windowInUse()).toBe(false);
    window.dispatchEvent(new Event('pointermove'));
    expect(windowInUse()).toBe(false);
    focused = true;
    window.dispatchEvent(new Event('focus'));
    expect(windowInUse()).toBe(true);
    stop();
  });

  it('takes a shorter idle time from its test setting', async () => {
    localStorage.setItem('mossgate.idleSeconds', '2');
    const { onWindowUseChange, windowInUse } = await freshWindowUse();
    const stop = onWindowUseChange(() => undefined);
    await vi.advanceTimersByTimeAsync(2_000);
    expect(windowInUse()).toBe(false);
    stop();
  });

  it('leaves no listener or timer behind once the last subscriber goes', async () => {
    const { onWindowUseChange, windowInUse } = await freshWindowUse();
    const changed = vi.fn();
    onWindowUseChange(changed)();
    await vi.advanceTimersByTimeAsync(120_000);
    expect(changed).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
    expect(windowInUse()).toBe(true);
  });
});
