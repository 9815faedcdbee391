// A desktop whose default handler for https and http links is a script that
// only records the URLs it is given and the environment it was started with, so
// tests can see what the host opened and how.
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';

export interface FakeBrowser {
  /** Environment entries that make the fake browser the default one. */
  readonly env: { XDG_DATA_HOME: string; XDG_CONFIG_HOME: string };
  /** The URLs opened so far, oldest first. */
  opened(): string[];
  /** The environment of the latest start. */
  environment(): Record<string, string>;
}

export function installFakeBrowser(root: string): FakeBrowser {
  const dataHome = join(root, 'data');
  const configHome = join(root, 'config');
  const log = join(root, 'opened.txt');
  const environment = join(root, 'environment.txt');
  mkdirSync(join(dataHome, 'applications'), { recursive: true });
  mkdirSync(configHome, { recursive: true });
  const script = join(root, 'fake-browser.sh');
  writeFileSync(script, `#!/bin/sh\nenv -0 > '${environment}'\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(script, 0o755);
  writeFileSync(
    join(dataHome, 'applications', 'mossgate-fake-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Fake browser',
      `Exec=${script} %u`,
      'MimeType=x-scheme-handler/https;x-scheme-handler/http;',
      '',
    ].join('\n'),
  );
  writeFileSync(
    join(configHome, 'mimeapps.list'),
    [
      '[Default Applications]',
      'x-scheme-handler/https=mossgate-fake-browser.desktop',
      'x-scheme-handler/http=mossgate-fake-browser.desktop',
      '',
    ].join('\n'),
  );
  return {
    env: { XDG_DATA_HOME: dataHome, XDG_CONFIG_HOME: configHome },
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []),
    environment: () =>
      Object.fromEntries(
        readFileSync(environment, 'utf8')
          .split('\0')
          .filter(Boolean)
          .map((entry) => [
            entry.slice(0, entry.indexOf('=')),
            entry.slice(entry.indexOf('=') + 1),
          ]),
      ),
  };
}
