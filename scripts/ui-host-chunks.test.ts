// copyText and openExternalLink load their command modules on first use; the
// build must keep each of those modules in a chunk of its own, out of the
// chunk of the code that calls them.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build, type Rollup } from 'vite';
import { afterAll, describe, expect, it } from 'vitest';

const hostFolder = join(import.meta.dirname, '../ui/host');
const scratch = mkdtempSync(join(tmpdir(), 'mossgate-chunks-'));

afterAll(() => rmSync(scratch, { recursive: true, force: true }));

async function buildCaller(): Promise<Rollup.OutputChunk[]> {
  const entry = join(scratch, 'caller.ts');
  writeFileSync(
    entry,
    `import { copyText, openExternalLink } from '${hostFolder}/index';\n` +
      `document.body.onclick = () => Promise.all([copyText('x'), openExternalLink('x')]);\n`,
  );
  const output = (await build({
    configFile: false,
    logLevel: 'silent',
    build: { write: false, rollupOptions: { input: entry } },
  })) as Rollup.RollupOutput;
  return output.output.filter((item): item is Rollup.OutputChunk => item.type === 'chunk');
}

describe('the lazily loaded host command modules', () => {
  it('are chunks of their own, loaded dynamically', async () => {
    const chunks = await buildCaller();
    const holding = (file: string) =>
      chunks.filter((chunk) => chunk.moduleIds.includes(join(hostFolder, file)));
    const [clipboard] = holding('clipboard-command.ts');
    const [opener] = holding('open-url-command.ts');
    expect(holding('clipboard-command.ts')).toHaveLength(1);
    expect(holding('open-url-command.ts')).toHaveLength(1);
    expect(clipboard?.isDynamicEntry).toBe(true);
    expect(opener?.isDynamicEntry).toBe(true);
    expect(clipboard?.fileName).not.toBe(opener?.fileName);
    expect(chunks.find((chunk) => chunk.isEntry)?.moduleIds).not.toContain(
      join(hostFolder, 'clipboard-command.ts'),
    );
  });
});
