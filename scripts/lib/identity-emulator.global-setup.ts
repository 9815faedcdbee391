// Starts one identity emulator for a whole test run and hands its origin to the tests.
import type { TestProject } from 'vitest/node';
import { startIdentityEmulator } from './identity-emulator';

declare module 'vitest' {
  export interface ProvidedContext {
    identityEmulatorOrigin: string;
  }
}

export default async function setup(project: TestProject): Promise<() => Promise<void>> {
  const emulator = await startIdentityEmulator();
  project.provide('identityEmulatorOrigin', emulator.origin);
  return () => emulator.stop();
}
