/**
 * Loads a module once, at the first call, and reuses it afterwards. A failed
 * load rejects that call with the loader's error and is tried again next time.
 */
export function lazyModule<M>(load: () => Promise<M>): () => Promise<M> {
  let loading: Promise<M> | undefined;
  return () => {
    loading ??= load().catch((error: unknown) => {
      loading = undefined;
      throw error;
    });
    return loading;
  };
}
