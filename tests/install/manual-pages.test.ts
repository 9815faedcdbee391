// The manual pages against what the built programs say about themselves: every option and
// command of --help is documented and nothing else, groff reads the pages without a warning,
// and --version, the pages and package.json name one version.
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

describe.each([
  { program: 'mossgate', page: 'mossgate.1' },
  { program: 'mossgate-vault', page: 'mossgate-vault.8' },
])('$program and its page $page', ({ program, page }) => {
  const help = async () => (await run(join(buildDir, program), ['--help'])).stdout;

  it('documents every option of --help, and only those', async () => {
    const [said, documented] = [options(await help()), options(pageText(page))];
    expect({ undocumented: missing(said, documented), unknown: missing(documented, said) }).toEqual(
      { undocumented: [], unknown: [] },
    );
  });

  it('documents every command of --help, and only those', async () => {
    const [said, documented] = [commands(await help(), program), commands(pageText(page), program)];
    expect({ undocumented: missing(said, documented), unknown: missing(documented, said) }).toEqual(
      { undocumented: [], unknown: [] },
    );
  });

  it('is read by groff without a warning', async () => {
    const { stderr } = await run('groff', [
      '-ww',
      '-man',
      '-z',
      join(buildDir, 'packaging/man', page),
    ]);
    expect(stderr).toBe('');
  });

  it("names package.json's version, as --version does", async () => {
    expect((await run(join(buildDir, program), ['--version'])).stdout).toBe(
      `${program} ${version}\n`,
    );
    expect(pageText(page).split('\n')[0]).toContain(`"Mossgate ${version}"`);
  });
});
