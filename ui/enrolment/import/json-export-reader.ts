import type { ImportBatch } from './import-entry';

/** A reader of one JSON export format, recognised by the shape of its content. */
export interface JsonExportReader {
  /** Whether the parsed file has this format's marks; a damaged file of it still does. */
  readonly recognises: (json: unknown) => boolean;
  readonly read: (json: unknown, password: string | undefined) => Promise<ImportBatch>;
}
