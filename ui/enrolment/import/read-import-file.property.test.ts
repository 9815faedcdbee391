import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { importMessages } from './import-messages';
import { readImportFile } from './read-import-file';

const userMessages = new Set<string>(Object.values(importMessages));

// Files shaped like each format on the outside, with anything at all inside.
const shapedFiles = fc.oneof(
  fc.anything(),
  fc.record({ format: fc.constant('mossgate-backup'), version: fc.anything(), kdf: fc.anything() }),
  fc.record({ version: fc.anything(), header: fc.object(), db: fc.anything() }),
  fc.record({ schemaVersion: fc.integer(), services: fc.array(fc.anything()) }),
  fc.record({ encrypted: fc.boolean(), items: fc.array(fc.anything()) }),
  fc.array(fc.record({ secret: fc.string(), type: fc.string(), digits: fc.anything() }), {
    minLength: 1,
  }),
);

describe('readImportFile on files it was never meant for', () => {
  it('reads them or refuses them with one of its own messages, never another error', async () => {
    await fc.assert(
      fc.asyncProperty(shapedFiles, async (file) => {
        const bytes = new TextEncoder().encode(JSON.stringify(file) ?? '');
        const outcome = await readImportFile('export', bytes).then(
          (batch) => batch.source,
          (error: unknown) => error,
        );
        if (typeof outcome === 'string') return;
        expect(outcome).toBeInstanceOf(Error);
        expect(userMessages).toContain((outcome as Error).message);
      }),
      { numRuns: 500 },
    );
  });

  it('treats any bytes as a file it reads or refuses in its own words', async () => {
    await fc.assert(
      fc.asyncProperty(fc.uint8Array({ maxLength: 200 }), async (bytes) => {
        const outcome = await readImportFile('export', bytes).then(
          () => undefined,
          (error: Error) => error.message,
        );
        if (outcome !== undefined) expect(userMessages).toContain(outcome);
      }),
    );
  });
});
