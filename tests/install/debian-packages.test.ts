// `make deb`'s packages, built once for the file from the current release build: what they
// hold and depend on, lintian's verdict, and their whole life in a throwaway root (install,
// the installed programs and unit, remove, purge) run by package-lifecycle.sh.
import { execFile, execFileSync } from 'node:child_process';
import { lstatSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

const root = resolve(import.meta.dirname, '../..');
const buildDir = join(root, 'build/release');
const debDir = join(root, 'build/deb');
const { version } = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')) as {
  version: string;
};
const packages = ['mossgate', 'mossgate-vault'] as const;
const arch = execFileSync('dpkg', ['--print-architecture'], { encoding: 'utf8' }).trim();
const debName = (name: string) => `${name}_${version}_${arch}.deb`;
const debOf = (name: string) => join(debDir, debName(name));

/**
 * Every warning lintian gives these packages, each with why it stays. A new warning fails
 * the test until it is fixed or added here with its reason; one that went away fails too.
 */
const keptWarnings: Record<string, string> = {
  'mossgate-vault: non-standard-file-perm':
    '/etc/mossgate-vault.conf is 0600: it may hold PGPASSWORD, and only systemd reads it, as root',
};

/**
 * What a purge leaves: the system user, in the account files and the backups of them that
 * systemd-sysusers writes. Debian keeps a package's system user, so that files it owned
 * elsewhere (a copied backup, say) never pass to a later user given the same number.
 */
const userAccountFiles = ['group', 'gshadow', 'passwd', 'shadow'].flatMap((file) => [
  `left /etc/${file}`,
  `left /etc/${file}-`,
]);

interface Ran {
  code: number;
  output: string;
}

function run(command: string, args: string[]): Promise<Ran> {
  return new Promise((done) => {
    execFile(command, args, { cwd: root, maxBuffer: 64 << 20 }, (error, stdout, stderr) => {
      const code = error ? (typeof error.code === 'number' ? error.code : 127) : 0;
      done({ code, output: stdout + stderr });
    });
  });
}

/**
 * The time of every file of the release build but those `cmake --install` itself writes (the
 * files it configures for the prefix, and its list of what it installed): a compile, a link
 * or a new configure run would change one. Folders change as those come and go.
 */
function releaseBuildTimes(): Record<string, number> {
  const installs = /^(packaging\/at-install\b|install_manifest)/;
  return Object.fromEntries(
    readdirSync(buildDir, { recursive: true, encoding: 'utf8' })
      .filter((path) => !installs.test(path))
      .map((path) => [path, lstatSync(join(buildDir, path))] as const)
      .filter(([, stat]) => !stat.isDirectory())
      .map(([path, stat]) => [path, stat.mtimeMs]),
  );
}

const field = async (name: string, key: string) =>
  (await run('dpkg-deb', ['--field', debOf(name), key])).output.trim();

describe('make deb', () => {
  let before: Record<string, number>;

  beforeAll(async () => {
    before = releaseBuildTimes();
    const built = await run(join(root, 'scripts/deb'), []);
    if (built.code !== 0) throw new Error(`scripts/deb failed:\n${built.output}`);
  }, 300_000);

  it('packages the release build as it is, without building or touching it', () => {
    expect(releaseBuildTimes()).toEqual(before);
    expect(
      readdirSync(debDir)
        .filter((name) => name.endsWith('.deb'))
        .sort(),
    ).toEqual(packages.map(debName).sort());
  });

  it.each([
    {
      name: 'mossgate',
      files: [
        './usr/bin/mossgate',
        './usr/share/applications/com.quillmarsh.mossgate.desktop',
        './usr/share/icons/hicolor/256x256/apps/com.quillmarsh.mossgate.png',
        './usr/share/man/man1/mossgate.1.gz',
        './usr/share/metainfo/com.quillmarsh.mossgate.metainfo.xml',
      ],
      libraries: ['libwebkit2gtk-4.1-0', 'libgtk-3-0', 'libnotify4'],
    },
    {
      name: 'mossgate-vault',
      files: [
        './etc/mossgate-vault.conf',
        './lib/systemd/system/mossgate-vault.service',
        './usr/bin/mossgate-vault',
        './usr/lib/sysusers.d/mossgate-vault.conf',
        './usr/share/man/man8/mossgate-vault.8.gz',
      ],
      libraries: ['libssl3', 'libsqlite3-0', 'libpq5', 'libjemalloc2'],
    },
  ])('$name holds its files and depends on the libraries its binary links', async (want) => {
    const listed = (await run('dpkg-deb', ['--contents', debOf(want.name)])).output;
    const paths = listed.split('\n').map((line) => line.split(/\s+/)[5]);
    expect(paths).toEqual(expect.arrayContaining(want.files));
    expect(await field(want.name, 'Version')).toBe(version);
    expect(await field(want.name, 'Description')).not.toBe('');
    const depends = (await field(want.name, 'Depends')).split(/,\s*/).map((d) => d.split(' ')[0]);
    expect(depends).toEqual(expect.arrayContaining(want.libraries));
  });

  it('passes lintian with no error, and only the warnings kept on purpose', async () => {
    const ran = await run('lintian', ['--fail-on', 'none', ...packages.map(debOf)]);
    const tags = (level: string) =>
      [...ran.output.matchAll(new RegExp(`^${level}: (\\S+?)(?: \\S+)?: (\\S+)`, 'gm'))].map(
        (match) => `${match[1]}: ${match[2]}`,
      );
    expect(tags('E'), ran.output).toEqual([]);
    expect([...new Set(tags('W'))].sort(), ran.output).toEqual(Object.keys(keptWarnings).sort());
  }, 240_000);

  // The throwaway root needs a mount namespace and chroot: root only.
  describe.runIf(process.getuid?.() === 0)(
    'installed, removed and purged in a throwaway root',
    () => {
      let scratch: string;
      const result = (step: string) =>
        readFileSync(join(scratch, 'results', `${step}.out`), 'utf8');
      const status = (step: string) =>
        Number(readFileSync(join(scratch, 'results', `${step}.status`), 'utf8'));
      const left = (when: string) =>
        readFileSync(join(scratch, 'results', `after-${when}.txt`), 'utf8')
          .split('\n')
          .filter(Boolean);

      beforeAll(async () => {
        scratch = mkdtempSync(join(tmpdir(), 'mossgate-deb-root-'));
        const ran = await run(join(root, 'tests/install/package-lifecycle.sh'), [
          scratch,
          ...packages.map(debOf),
        ]);
        if (ran.code !== 0) throw new Error(`package-lifecycle.sh failed:\n${ran.output}`);
      }, 300_000);

      afterAll(() => {
        if (scratch) rmSync(scratch, { recursive: true, force: true });
      });

      it('resolves both packages with apt on this Debian, then installs them', () => {
        expect(status('simulate'), result('simulate')).toBe(0);
        for (const name of packages) {
          expect(result('simulate')).toMatch(new RegExp(`^Inst ${name} \\(${version} `, 'm'));
        }
        expect(status('install'), result('install')).toBe(0);
      });

      it.each([
        { step: 'version', output: `mossgate-vault ${version}\n` },
        { step: 'verify', output: '' },
        { step: 'conffile-mode', output: '600 root\n' },
      ])('answers $step as installed', ({ step, output }) => {
        expect(result(step)).toBe(output);
        expect(status(step)).toBe(0);
      });

      it('installs a desktop entry that desktop-file-validate accepts', () => {
        // It exits 0 even on errors it calls "fatal in the future"; hints may stay.
        expect(result('desktop-file-validate')).not.toMatch(/: (error|warning):/);
        expect(status('desktop-file-validate')).toBe(0);
      });

      it('makes the system user, the conffile and a unit that stays off until enabled', () => {
        expect(result('user')).toMatch(
          /^mossgate-vault:x:\d+:\d+:Mossgate vault service:\/var\/lib\/mossgate-vault:\/usr\/sbin\/nologin$/m,
        );
        expect(result('conffiles')).toMatch(/^ \/etc\/mossgate-vault\.conf [0-9a-f]{32}$/m);
        expect(result('enabled').trim()).toBe('disabled');
      });

      it('starts the installed service as its user, which makes its data folder', () => {
        expect(status('data'), result('data')).toBe(0);
        expect(result('data')).toContain('listening on http://127.0.0.1:4317');
        for (const file of ['vault.db', 'vault.key']) {
          expect(result('data')).toMatch(
            new RegExp(`^-rw------- 1 mossgate-vault mossgate-vault +\\d+ .* ${file}$`, 'm'),
          );
        }
      });

      it('keeps the edited settings and the data through an upgrade, and the unit off', () => {
        expect(result('upgrade')).toBe(
          'MOSSGATE_VAULT_PROJECT=edited\nvault.db\nvault.key\ndisabled\n',
        );
        expect(status('upgrade')).toBe(1); // is-enabled says "disabled" with status 1
      });

      it('keeps the data folders, the settings and the user on remove, and nothing else', () => {
        expect(status('remove'), result('remove')).toBe(0);
        expect(left('remove').sort()).toEqual(
          [
            ...userAccountFiles,
            'left /etc/mossgate-vault.conf',
            'left /var/lib/mossgate-vault/',
            'left /var/lib/mossgate-vault/vault.db',
            'left /var/lib/mossgate-vault/vault.key',
            'left /var/lib/private/mossgate-vault/',
            'left /var/lib/private/mossgate-vault/vault.db',
            // deb-systemd-helper's record of the unit, which the purge cleans up.
            'left /var/lib/systemd/deb-systemd-helper-enabled/mossgate-vault.service.dsh-also',
          ].sort(),
        );
      });

      it('leaves nothing on purge but the system user', () => {
        expect(status('purge'), result('purge')).toBe(0);
        expect(left('purge').sort()).toEqual(userAccountFiles.sort());
      });
    },
  );
});
