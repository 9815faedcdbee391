// The QR decoder is the largest module of the UI and only the add dialog's
// scanning needs it: the shipped bundle must load it on first use, from a
// chunk of its own, never with the page.
import { join } from 'node:path';
import { build, type Rollup } from 'vite';
import { describe, expect, it } from 'vitest';

const root = join(import.meta.dirname, '..');
const decoder = join(root, 'ui/enrolment/qr-decoder.ts');

async function appChunks(): Promise<Rollup.OutputChunk[]> {
  const output = (await build({
    configFile: join(root, 'vite.config.ts'),
    logLevel: 'silent',
    build: { write: false },
  })) as Rollup.RollupOutput;
  return output.output.filter((item): item is Rollup.OutputChunk => item.type === 'chunk');
}

describe('the QR decoder in the built UI', () => {
  it('is a dynamically loaded chunk that the entry chunk does not contain', async () => {
    const chunks = await appChunks();
    const entry = chunks.find((chunk) => chunk.isEntry);
    const holding = chunks.filter((chunk) => chunk.moduleIds.includes(decoder));
    expect(holding).toHaveLength(1);
    expect(holding[0]?.isDynamicEntry).toBe(true);
    expect(entry?.fileName).not.toBe(holding[0]?.fileName);
    expect(entry?.moduleIds.filter((id) => id.includes('/node_modules/jsqr/'))).toEqual([]);
    expect(entry?.dynamicImports).toContain(holding[0]?.fileName);
  });
});
