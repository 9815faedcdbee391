// Usage: tsx scripts/generate-build-profile.ts [PROFILE]
// Writes the UI's settings module, the host's build-profile header and the
// policy text from config/PROFILE.json (or config/PROFILE.example.json when the
// first does not exist). Files whose content is unchanged are left untouched so
// that nothing downstream rebuilds for nothing.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  contentSecurityPolicy,
  hostHeaderSource,
  parseProfile,
  settingsModuleSource,
  siteHostModuleSource,
} from './lib/build-profile';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const name = process.argv[2] || 'local';

function profilePath(): string {
  for (const file of [`${name}.json`, `${name}.example.json`]) {
    const path = join(root, 'config', file);
    if (existsSync(path)) return path;
  }
  throw new Error(`no build profile config/${name}.json or config/${name}.example.json`);
}

function writeIfChanged(path: string, text: string): void {
  if (existsSync(path) && readFileSync(path, 'utf8') === text) return;
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, text);
  console.log(`generated ${relative(root, path)}`);
}

try {
  const path = profilePath();
  const source = relative(root, path);
  const profile = parseProfile(JSON.parse(readFileSync(path, 'utf8')));
  writeIfChanged(
    join(root, 'ui/service/build-settings.generated.ts'),
    settingsModuleSource(profile, source),
  );
  writeIfChanged(
    join(root, 'ui/host/site-host.generated.ts'),
    siteHostModuleSource(profile, source),
  );
  writeIfChanged(
    join(root, 'build/generated/build_profile.hpp'),
    hostHeaderSource(profile, source),
  );
  writeIfChanged(
    join(root, 'build/generated/content-security-policy.txt'),
    contentSecurityPolicy(profile),
  );
} catch (error) {
  console.error(`build profile ${name}: ${error instanceof Error ? error.message : String(error)}`);
  process.exit(1);
}
