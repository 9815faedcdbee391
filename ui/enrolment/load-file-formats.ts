import { lazyModule } from '../host';

/** The import readers and export writers, loaded once at their first use. */
export const loadFileFormats = lazyModule(() => import('./file-formats'));
