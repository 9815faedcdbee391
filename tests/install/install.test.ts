// `cmake --install` of a built tree into a scratch prefix: what lands there, whether the
// desktop's and systemd's own validators accept it, whether the window the installed program
// opens groups under its launcher, and whether the unit's command line starts the installed
// vault service.
import { execFile, spawn } from 'node:child_process';
import {
  existsSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startVirtualDisplay } from '../../e2e/host/desktop-session';
import { freePort } from '../../scripts/lib/free-port';

const root = resolve(import.meta.dirname, '../..');
// MOSSGATE_INSTALL_BUILD_DIR installs another build tree than the release build.
const buildDir = resolve(root, process.env.MOSSGATE_INSTALL_BUILD_DIR ?? 'build/release');
const appId = 'com.quillmarsh.mossgate';
const desktopPath = `share/applications/${appId}.desktop`;
const metainfoPath = `share/metainfo/${appId}.metainfo.xml`;
const unitPath = 'lib/systemd/system/mossgate-vault.service';
const iconSizes = readdirSync(join(root, 'icons'))
  .filter((name) => /^\d+x\d+\.png$/.test(name))
  .map((name) => Number(name.split('x')[0]));

interface Ran {
  code: number;
  stdout: string;
  stderr: string;
}

function run(command: string, args: string[], env: NodeJS.ProcessEnv = process.env): Promise<Ran> {
  return new Promise((done) => {
    execFile(command, args, { env }, (error, stdout, stderr) => {
      const code = error ? (typeof error.code === 'number' ? error.code : 127) : 0;
      done({ code, stdout, stderr });
    });
  });
}

/**
 * Installs the build tree under `prefix` (inside `destdir` when given) and returns the
 * install manifest; the build tree's own manifest, from a real `make install`, is put back.
 */
async function install(prefix: string, destdir?: string): Promise<string[]> {
  const manifest = join(buildDir, 'install_manifest.txt');
  const before = existsSync(manifest) ? readFileSync(manifest) : undefined;
  try {
    const env = destdir ? { ...process.env, DESTDIR: destdir } : process.env;
    const ran = await run('cmake', ['--install', buildDir, '--prefix', prefix], env);
    if (ran.code !== 0) throw new Error(`cmake --install failed:\n${ran.stdout}${ran.stderr}`);
    return readFileSync(manifest, 'utf8').split('\n').filter(Boolean).sort();
  } finally {
    if (before) writeFileSync(manifest, before);
    else rmSync(manifest, { force: true });
  }
}

function filesUnder(folder: string): string[] {
  return readdirSync(folder, { recursive: true, encoding: 'utf8' })
    .filter((name) => statSync(join(folder, name)).isFile())
    .sort();
}

/** The keys of a desktop entry's [Desktop Entry] group. */
function desktopEntry(text: string): Map<string, string> {
  const group = text.split(/^\[/m).find((part) => part.startsWith('Desktop Entry]')) ?? '';
  return new Map(
    group
      .split('\n')
      .slice(1)
      .filter((line) => line.includes('='))
      .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]),
  );
}

/** Every value of every key of a systemd unit, in order. */
function unitSettings(text: string): Map<string, string[]> {
  const settings = new Map<string, string[]>();
  for (const line of text.split('\n')) {
    const match = /^(\w+)=(.*)$/.exec(line);
    if (match?.[1] !== undefined && match[2] !== undefined) {
      settings.set(match[1], [...(settings.get(match[1]) ?? []), match[2]]);
    }
  }
  return settings;
}

/** NAME=value lines of an environment file, as systemd reads them. */
function environmentFile(text: string): Record<string, string> {
  return Object.fromEntries(
    text
      .split('\n')
      .filter((line) => /^[A-Za-z_]\w*=/.test(line))
      .map((line) => {
        const value = line.slice(line.indexOf('=') + 1).trim();
        return [line.slice(0, line.indexOf('=')), value.replace(/^"(.*)"$/, '$1')];
      }),
  );
}

/** ExecStart's words as systemd expands them: ${NAME} is one word, $NAME splits on spaces. */
function expandCommand(line: string, env: Record<string, string>): string[] {
  return line.split(/\s+/).flatMap((word) => {
    const whole = /^\$\{(\w+)\}$/.exec(word);
    if (whole?.[1]) return [env[whole[1]] ?? ''];
    const split = /^\$(\w+)$/.exec(word);
    if (split?.[1]) return (env[split[1]] ?? '').split(/\s+/).filter(Boolean);
    if (word.includes('$')) throw new Error(`an expansion this test does not model: ${word}`);
    return [word];
  });
}

function xmlText(xml: string, pattern: RegExp): string | undefined {
  return pattern.exec(xml)?.[1];
}

describe('cmake --install', () => {
  let prefix: string;
  let manifest: string[];
  const read = (path: string) => readFileSync(join(prefix, path), 'utf8');

  beforeAll(async () => {
    if (!existsSync(join(buildDir, 'cmake_install.cmake'))) {
      throw new Error(`${buildDir} is not a configured build tree; run make build`);
    }
    prefix = mkdtempSync(join(tmpdir(), 'mossgate-install-'));
    manifest = await install(prefix);
  });

  afterAll(() => {
    if (prefix) rmSync(prefix, { recursive: true, force: true });
  });

  it('installs the release program, the vault service and their desktop and service files alone', () => {
    const files = filesUnder(prefix);
    expect(files).toEqual(
      [
        'bin/mossgate',
        'bin/mossgate-vault',
        unitPath,
        'lib/sysusers.d/mossgate-vault.conf',
        desktopPath,
        'share/doc/mossgate/README.md',
        'share/doc/mossgate/mossgate-vault.conf.example',
        'share/doc/mossgate/mossgate-vault.nginx.conf',
        ...iconSizes.map((n) => `share/icons/hicolor/${n}x${n}/apps/${appId}.png`),
        'share/man/man1/mossgate.1',
        'share/man/man8/mossgate-vault.8',
        metainfoPath,
      ].sort(),
    );
    // The desktop program is the release build, not mossgate-automation under its name.
    for (const program of ['mossgate', 'mossgate-vault']) {
      expect(
        readFileSync(join(prefix, 'bin', program)).equals(readFileSync(join(buildDir, program))),
      ).toBe(true);
      expect(statSync(join(prefix, 'bin', program)).mode & 0o111).toBe(0o111);
    }
    // Uninstalling removes what the manifest lists: exactly what was installed.
    expect(manifest).toEqual(files.map((file) => join(prefix, file)).sort());
  });

  it('installs every icon at the size its folder names', () => {
    for (const n of iconSizes) {
      const png = readFileSync(join(prefix, `share/icons/hicolor/${n}x${n}/apps/${appId}.png`));
      expect(png.subarray(0, 8).toString('latin1')).toBe('\x89PNG\r\n\x1a\n');
      expect(png.subarray(12, 16).toString('latin1')).toBe('IHDR');
      expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([n, n]);
    }
  });

  it.each([
    {
      tool: 'desktop-file-validate',
      args: () => [join(prefix, desktopPath)],
      // It exits 0 even on errors it calls "fatal in the future"; hints may stay.
      faults: /^\S+: (error|warning):/m,
    },
    {
      tool: 'appstreamcli',
      args: () => ['validate', '--no-net', join(prefix, metainfoPath)],
      faults: /^[EW]: /m,
    },
  ])('passes $tool', async ({ tool, args, faults }) => {
    const ran = await run(tool, args());
    const output = ran.stdout + ran.stderr;
    expect(output, output).not.toMatch(faults);
    expect(ran.code, output).toBe(0);
  });

  it('names the same application in the desktop entry, the metainfo and the host', () => {
    const entry = desktopEntry(read(desktopPath));
    const metainfo = read(metainfoPath);
    const names = {
      desktopEntry: basename(desktopPath, '.desktop'),
      icon: entry.get('Icon'),
      startupWMClass: entry.get('StartupWMClass'),
      metainfoId: xmlText(metainfo, /<id>([^<]+)<\/id>/),
      launchable: xmlText(metainfo, /<launchable type="desktop-id">([^<]+)\.desktop</),
      host: xmlText(
        readFileSync(join(root, 'src/app/metadata.hpp'), 'utf8'),
        /\.identifier = "([^"]+)"/,
      ),
    };
    expect(names).toEqual(Object.fromEntries(Object.keys(names).map((key) => [key, appId])));
    expect(entry.get('Exec')).toBe(join(prefix, 'bin/mossgate'));
    const { version } = JSON.parse(readFileSync(join(root, 'package.json'), 'utf8')) as {
      version: string;
    };
    expect(xmlText(metainfo, /<release version="([^"]+)"/)).toBe(version);
  });

  it("opens the installed program's window under the desktop entry's WM class", async () => {
    const display = await startVirtualDisplay();
    const home = mkdtempSync(join(tmpdir(), 'mossgate-install-home-'));
    const program = desktopEntry(read(desktopPath)).get('Exec') ?? '';
    const host = spawn(program, [], {
      env: { ...process.env, DISPLAY: display.display, XDG_DATA_HOME: home },
      stdio: 'ignore',
    });
    const x11 = async (tool: string, ...args: string[]) =>
      (await run(tool, ['-display', display.display, ...args])).stdout;
    try {
      // GDK's hidden leader window carries the name too; the viewable one is the window.
      const windowClass = async () => {
        const listed = await x11('xwininfo', '-root', '-children');
        for (const line of listed.split('\n').filter((l) => l.includes('"Mossgate": ('))) {
          const id = line.trim().split(' ')[0] ?? '';
          if ((await x11('xwininfo', '-id', id)).includes('Map State: IsViewable')) {
            return (await x11('xprop', '-id', id, 'WM_CLASS')).trim();
          }
        }
        return undefined;
      };
      const wmClass = desktopEntry(read(desktopPath)).get('StartupWMClass');
      await expect
        .poll(windowClass, { timeout: 20_000, interval: 250 })
        .toBe(`WM_CLASS(STRING) = "${wmClass}", "${wmClass}"`);
    } finally {
      host.kill('SIGTERM');
      if (host.exitCode === null) await new Promise((done) => host.once('exit', done));
      await display.stop();
      rmSync(home, { recursive: true, force: true });
    }
  });

  describe('the vault service unit', () => {
    const unit = () => unitSettings(read(unitPath));
    const example = () => environmentFile(read('share/doc/mossgate/mossgate-vault.conf.example'));

    it('starts the installed service in the state folder, with settings from its file', () => {
      const settings = unit();
      const [command] = settings.get('ExecStart') ?? [];
      const words = command?.split(/\s+/) ?? [];
      expect(words[0]).toBe(join(prefix, 'bin/mossgate-vault'));
      const data = words[words.indexOf('--data') + 1];
      expect(data).toBe(`/var/lib/${settings.get('StateDirectory')?.[0]}`);
      expect(settings.get('EnvironmentFile')?.[0]).toMatch(/^\//);
      // Every setting the command line uses is documented in the example file.
      const used = [...(command ?? '').matchAll(/\$\{?(\w+)\}?/g)].map((match) => match[1]);
      expect(Object.keys(example()).sort()).toEqual([...new Set(used)].sort());
    });

    it('runs as the system user that its sysusers file makes, at home in the data folder', () => {
      const settings = unit();
      const [kind, name, , , home] =
        /^(\S+) (\S+) (\S+) "([^"]*)" (\S+)$/m
          .exec(read('lib/sysusers.d/mossgate-vault.conf'))
          ?.slice(1) ?? [];
      expect(kind).toBe('u');
      expect([settings.get('User'), settings.get('Group')]).toEqual([[name], [name]]);
      expect(settings.get('DynamicUser')).toBeUndefined();
      expect(home).toBe(`/var/lib/${settings.get('StateDirectory')?.[0]}`);
    });

    it('starts the installed service from its command line, as systemd expands it', async () => {
      const [command = ''] = unit().get('ExecStart') ?? [];
      const state = mkdtempSync(join(tmpdir(), 'mossgate-install-state-'));
      const port = await freePort();
      const settings = {
        ...example(),
        MOSSGATE_VAULT_LISTEN: `127.0.0.1:${port}`,
        MOSSGATE_VAULT_PROJECT: 'demo-install',
        MOSSGATE_VAULT_API_KEY: 'AIzaInstallTestKey0',
      };
      // The state folder systemd would create stands in a scratch folder here.
      const [program = '', ...args] = expandCommand(command, settings).map((word) =>
        word === '/var/lib/mossgate-vault' ? state : word,
      );
      // systemd hands a service no HOME or XDG_DATA_HOME of a user.
      const service = spawn(program, args, { env: {}, stdio: ['ignore', 'ignore', 'pipe'] });
      let stderr = '';
      service.stderr.on('data', (chunk: Buffer) => (stderr += chunk.toString()));
      const exited = new Promise<number | null>((done) => service.once('exit', done));
      try {
        await expect
          .poll(() => stderr, { timeout: 10_000 })
          .toContain(`listening on http://127.0.0.1:${port}`);
        const answer = await fetch(`http://127.0.0.1:${port}/api/auth/me`);
        expect(answer.status).toBe(401);
        expect(statSync(join(state, 'vault.key')).mode & 0o777).toBe(0o600);
      } finally {
        service.kill('SIGTERM');
        expect(await exited).toBe(0);
        rmSync(state, { recursive: true, force: true });
      }
    });

    it.each([
      { unset: 'MOSSGATE_VAULT_PROJECT', message: '--project needs an identity project id' },
      {
        unset: 'MOSSGATE_VAULT_API_KEY',
        message: '--api-key needs a web API key (letters, digits, - and _)',
      },
    ])('refuses to start while $unset is left empty', async ({ unset, message }) => {
      const [command = ''] = unit().get('ExecStart') ?? [];
      const settings: Record<string, string> = {
        ...example(),
        MOSSGATE_VAULT_PROJECT: 'demo-install',
        MOSSGATE_VAULT_API_KEY: 'AIzaInstallTestKey0',
        [unset]: '',
      };
      const [program = '', ...args] = expandCommand(command, settings);
      const ran = await run(program, args, {});
      expect(ran.code).not.toBe(0);
      expect(ran.stderr).toContain(message);
    });

    it('passes systemd-analyze verify', async (context) => {
      const probe = await run('systemd-analyze', ['--version']);
      if (probe.code !== 0)
        context.skip('systemd-analyze is not installed (Debian package systemd)');
      // A unit that cannot be wrong tells whether verify works here at all.
      const control = mkdtempSync(join(tmpdir(), 'mossgate-install-unit-'));
      try {
        writeFileSync(
          join(control, 'mossgate-control.service'),
          '[Service]\nType=oneshot\nExecStart=/bin/true\n',
        );
        const works = await run('systemd-analyze', [
          'verify',
          join(control, 'mossgate-control.service'),
        ]);
        if (works.code !== 0) {
          context.skip(`systemd-analyze verify cannot run here: ${works.stderr.trim()}`);
        }
      } finally {
        rmSync(control, { recursive: true, force: true });
      }
      // verify also looks up the unit's Documentation= page, as installed beside it.
      const ran = await run('systemd-analyze', ['verify', join(prefix, unitPath)], {
        ...process.env,
        MANPATH: join(prefix, 'share/man'),
      });
      // It exits 0 on unknown keys and only complains; any complaint fails.
      expect(ran.stdout + ran.stderr).toBe('');
      expect(ran.code).toBe(0);
    });
  });
});

describe('cmake --install with DESTDIR', () => {
  it('stages every file under DESTDIR while naming the programs by their final paths', async () => {
    const destdir = mkdtempSync(join(tmpdir(), 'mossgate-destdir-'));
    try {
      const manifest = await install('/usr/local', destdir);
      const staged = filesUnder(destdir);
      expect(staged.every((file) => file.startsWith('usr/local/'))).toBe(true);
      // The manifest names the final paths, which a package's file list needs.
      expect(manifest).toEqual(staged.map((file) => `/${file}`).sort());
      const read = (path: string) => readFileSync(join(destdir, 'usr/local', path), 'utf8');
      expect(desktopEntry(read(desktopPath)).get('Exec')).toBe('/usr/local/bin/mossgate');
      expect(unitSettings(read(unitPath)).get('ExecStart')?.[0]).toMatch(
        /^\/usr\/local\/bin\/mossgate-vault /,
      );
    } finally {
      rmSync(destdir, { recursive: true, force: true });
    }
  });
});
