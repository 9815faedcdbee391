// Builds the UI bundle for a test profile into its own folder, so a test run
// never touches the bundle or the settings of the developer's own build.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';
import {
  type BuildProfile,
  contentSecurityPolicy,
  parseProfile,
  settingsModuleSource,
} from '../../scripts/lib/build-profile';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');

export interface TestBundle {
  readonly dir: string;
  readonly contentSecurityPolicy: string;
}

/** The local profile, pointed at the run's own identity emulator and vault service. */
export function testProfile(emulatorOrigin: string, vaultOrigin: string): BuildProfile {
  const local = JSON.parse(readFileSync(join(root, 'config/local.json'), 'utf8')) as object;
  return parseProfile({
    ...local,
    API_URL: vaultOrigin,
    FIREBASE_AUTH_EMULATOR_URL: emulatorOrigin,
  });
}

export async function buildTestBundle(profile: BuildProfile, name: string): Promise<TestBundle> {
  const out = join(root, 'build/e2e', name);
  const settingsModule = join(out, 'build-settings.generated.ts');
  mkdirSync(out, { recursive: true });
  writeFileSync(settingsModule, settingsModuleSource(profile, `the ${name} test profile`));
  const dir = join(out, 'dist');
  await build({
    configFile: join(root, 'vite.config.ts'),
    logLevel: 'warn',
    build: { outDir: dir, emptyOutDir: true },
    resolve: {
      alias: [{ find: /^\.\/build-settings\.generated$/, replacement: settingsModule }],
    },
  });
  return { dir, contentSecurityPolicy: contentSecurityPolicy(profile) };
}
