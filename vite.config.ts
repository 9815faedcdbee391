import preact from '@preact/preset-vite';
import { defineConfig } from 'vitest/config';

// The bundle is served from the host's own origin and compiled into the
// executable, so asset paths are relative and every name carries a content hash.
export default defineConfig({
  root: 'ui',
  base: './',
  plugins: [preact()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsDir: 'assets',
    modulePreload: { polyfill: false },
    // Nothing may be inlined as a data: script; the policy allows 'self' only.
    assetsInlineLimit: 0,
  },
  test: {
    root: '.',
    projects: [
      {
        extends: true,
        test: {
          name: 'ui',
          environment: 'happy-dom',
          include: ['ui/**/*.test.{ts,tsx}'],
          exclude: ['ui/**/*.integration.test.ts'],
        },
      },
      // The service layer against a real identity emulator, one for the whole run.
      {
        test: {
          name: 'integration',
          environment: 'node',
          include: ['ui/**/*.integration.test.ts'],
          globalSetup: ['scripts/lib/identity-emulator.global-setup.ts'],
          testTimeout: 30_000,
        },
      },
      // Tooling and tests that start real servers run in plain Node.js.
      { test: { name: 'node', environment: 'node', include: ['scripts/**/*.test.ts'] } },
      // The built host under Xvfb; scripts/test runs this project as its own layer.
      {
        test: {
          name: 'host',
          environment: 'node',
          include: ['e2e/host/**/*.test.ts'],
          testTimeout: 30_000,
          hookTimeout: 60_000,
        },
      },
    ],
  },
});
