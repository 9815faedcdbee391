import { describe, expect, it, vi } from 'vitest';
import { lazyModule } from './lazy-module';

describe('lazyModule', () => {
  it('loads once and reuses the module', async () => {
    const load = vi.fn().mockResolvedValue({ name: 'm' });
    const get = lazyModule(load);
    expect(load).not.toHaveBeenCalled();
    await Promise.all([get(), get()]);
    await get();
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("rejects the call with the loader's error and loads again next time", async () => {
    const failure = new Error('failed to fetch dynamically imported module');
    const load = vi.fn().mockRejectedValueOnce(failure).mockResolvedValue({ name: 'm' });
    const get = lazyModule(load);
    await expect(get()).rejects.toBe(failure);
    await expect(get()).resolves.toEqual({ name: 'm' });
  });
});
