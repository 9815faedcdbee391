// copyText, openExternalLink and saveTextFile load their command modules on
// first use; the build must keep each of those modules in a chunk of its own,
// out of the chunk of the code that calls them.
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
    `import { copyText, openExternalLink, saveTextFile } from '${hostFolder}/index';\n` +
      `document.body.onclick = () =>\n` +
      `  Promise.all([copyText('x'), openExternalLink('x'), saveTextFile('x', 'y')]);\n`,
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
    const modules = ['clipboard-command.ts', 'open-url-command.ts', 'save-text-file-command.ts'];
    const holding = (file: string) =>
      chunks.filter((chunk) => chunk.moduleIds.includes(join(hostFolder, file)));
    for (const file of modules) {
      expect(holding(file), file).toHaveLength(1);
      expect(holding(file)[0]?.isDynamicEntry, file).toBe(true);
    }
    const files = modules.map((file) => holding(file)[0]?.fileName);
    expect(new Set(files).size).toBe(modules.length);
    const entry = chunks.find((chunk) => chunk.isEntry)?.moduleIds ?? [];
    for (const file of modules) expect(entry, file).not.toContain(join(hostFolder, file));
  });
});
