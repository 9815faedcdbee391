// The manual pages against what the built programs say about themselves: every option and
// command of the vault's --help is documented and nothing else, the desktop program's page
// promises no option, groff reads the pages without a warning, and --version, the pages and
// package.json name one version.
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';
import { describe, expect, it } from 'vitest';

const root = resolve(import.meta.dirname, '../..');
const buildDir = join(root, 'build/release');
const { version } = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')) as {
  version: string;
};
const run = promisify(execFile);

/** A page's text with roff's escaped hyphens and font changes taken out. */
function pageText(page: string): string {
  return readFileSync(join(buildDir, 'packaging/man', page), 'utf8')
    .replaceAll('\\-', '-')
    .replace(/\\f[BIRP]/g, '');
}

const options = (text: string) => new Set(text.match(/--[a-z][a-z-]*[a-z]/g));
/** The commands named in usage lines: "mossgate-vault backup --data …" gives backup. */
const commands = (text: string, program: string) =>
  new Set(
    [...text.matchAll(new RegExp(`${program} ([a-z][a-z-]*)`, 'g'))]
      .map((match) => match[1])
      .filter((word) => word !== 'options'),
  );
const missing = (from: Set<string | undefined>, to: Set<string | undefined>) =>
  [...from].filter((item) => !to.has(item)).sort();

const vaultHelp = async () => (await run(join(buildDir, 'mossgate-vault'), ['--help'])).stdout;

describe('mossgate-vault and its page mossgate-vault.8', () => {
  it('documents every option of --help, and only those', async () => {
    const [said, documented] = [options(await vaultHelp()), options(pageText('mossgate-vault.8'))];
    expect({ undocumented: missing(said, documented), unknown: missing(documented, said) }).toEqual(
      { undocumented: [], unknown: [] },
    );
  });

  it('documents every command of --help, and only those', async () => {
    const program = 'mossgate-vault';
    const [said, documented] = [
      commands(await vaultHelp(), program),
      commands(pageText('mossgate-vault.8'), program),
    ];
    expect({ undocumented: missing(said, documented), unknown: missing(documented, said) }).toEqual(
      { undocumented: [], unknown: [] },
    );
  });

  it("names package.json's version, as --version does", async () => {
    expect((await run(join(buildDir, 'mossgate-vault'), ['--version'])).stdout).toBe(
      `mossgate-vault ${version}\n`,
    );
    expect(pageText('mossgate-vault.8').split('\n')[0]).toContain(`"Mossgate ${version}"`);
  });
});

// The desktop program reads nothing from its command line (the real-host tests launch it
// with --help and see the window), so its page must not promise an option.
describe('mossgate and its page mossgate.1', () => {
  it("documents no option, and names package.json's version", () => {
    const page = pageText('mossgate.1');
    expect([...options(page)]).toEqual([]);
    expect(page.split('\n')[0]).toContain(`"Mossgate ${version}"`);
  });
});

describe.each(['mossgate.1', 'mossgate-vault.8'])('the page %s', (page) => {
  it('is read by groff without a warning', async () => {
    const { stderr } = await run('groff', [
      '-ww',
      '-man',
      '-z',
      join(buildDir, 'packaging/man', page),
    ]);
    expect(stderr).toBe('');
  });
});
