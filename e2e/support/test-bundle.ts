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

/**
 * Tests must see what the host ships. The test runner sets NODE_ENV to
 * "test", which would make Vite and the Preact preset build a development
 * bundle: the debug hooks on every element and the development JSX.
 */
async function asProduction<T>(run: () => Promise<T>): Promise<T> {
  const before = process.env.NODE_ENV;
  process.env.NODE_ENV = 'production';
  try {
    return await run();
  } finally {
    if (before === undefined) delete process.env.NODE_ENV;
    else process.env.NODE_ENV = before;
  }
}

export async function buildTestBundle(profile: BuildProfile, name: string): Promise<TestBundle> {
  const out = join(root, 'build/e2e', name);
  const settingsModule = join(out, 'build-settings.generated.ts');
  mkdirSync(out, { recursive: true });
  writeFileSync(settingsModule, settingsModuleSource(profile, `the ${name} test profile`));
  const dir = join(out, 'dist');
  await asProduction(() =>
    build({
      configFile: join(root, 'vite.config.ts'),
      logLevel: 'warn',
      build: { outDir: dir, emptyOutDir: true },
      resolve: {
        alias: [{ find: /^\.\/build-settings\.generated$/, replacement: settingsModule }],
      },
    }),
  );
  return { dir, contentSecurityPolicy: contentSecurityPolicy(profile) };
}
