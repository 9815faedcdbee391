// One stack for the whole end-to-end run: the identity emulator, the vault
// service and the UI bundle built for them, served like the host serves it.
import { join } from 'node:path';
import type { TestProject } from 'vitest/node';
import { startIdentityEmulator } from '../../scripts/lib/identity-emulator';
import { rmSync } from 'node:fs';
import { startVault } from '../../scripts/lib/vault-service';
import { serveBundle } from './bundle-server';
import { buildTestBundle, testProfile } from './test-bundle';

declare module 'vitest' {
  export interface ProvidedContext {
    e2e: { appOrigin: string; emulatorOrigin: string; vaultOrigin: string };
  }
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const stops: (() => Promise<void>)[] = [];
  const teardown = async () => {
    for (const stop of stops.reverse()) await stop();
  };
  try {
    const emulator = await startIdentityEmulator();
    stops.push(() => emulator.stop());
    // The server reads files per request, so it can start before the bundle exists:
    // the vault must know the page's origin and the bundle the vault's.
    const dir = join(project.config.root, 'build/e2e/stack/dist');
    let policy = '';
    const app = await serveBundle(dir, () => policy);
    stops.push(() => app.close());
    const vault = await startVault({
      emulatorOrigin: emulator.origin,
      args: ['--allow-origin', app.origin, '--token-cache-seconds', '0'],
    });
    stops.push(async () => {
      await vault.stop();
      rmSync(vault.dataDir, { recursive: true, force: true });
    });
    const bundle = await buildTestBundle(testProfile(emulator.origin, vault.origin), 'stack');
    policy = bundle.contentSecurityPolicy;
    project.provide('e2e', {
      appOrigin: app.origin,
      emulatorOrigin: emulator.origin,
      vaultOrigin: vault.origin,
    });
  } catch (error) {
    await teardown();
    throw error;
  }
  return teardown;
}
