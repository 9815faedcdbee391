import preact from '@preact/preset-vite';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

/**
 * Marks the entry script render-blocking: the page's first paint waits until
 * the script has put the chosen palette on the root element, so a dark
 * choice never opens on a light frame. Vite writes the entry's tag itself.
 */
const entryBlocksRendering: Plugin = {
  name: 'entry-blocks-rendering',
  transformIndexHtml: {
    order: 'post',
    handler: (html) =>
      html.replace('<script type="module" ', '<script type="module" blocking="render" '),
  },
};

// The bundle is served from the host's own origin and compiled into the
// executable, so asset paths are relative and every name carries a content hash.
export default defineConfig({
  root: 'ui',
  base: './',
  plugins: [preact(), entryBlocksRendering],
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
          setupFiles: ['ui/test-setup.ts'],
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
      // The user's roads in Chromium against the real emulator and vault service.
      {
        test: {
          name: 'e2e',
          environment: 'node',
          include: ['e2e/**/*.e2e.test.ts'],
          globalSetup: ['e2e/support/global-setup.ts'],
          testTimeout: 60_000,
          hookTimeout: 60_000,
        },
      },
      // Benchmarks on the same stack; run on demand with --project bench, not by `make test`.
      {
        test: {
          name: 'bench',
          environment: 'node',
          include: ['bench/**/*.bench.test.ts'],
          globalSetup: ['e2e/support/global-setup.ts'],
          hookTimeout: 60_000,
        },
      },
      // Tooling and tests that start real servers run in plain Node.js.
      // The vault API tests start the real service and identity emulator per file.
      {
        test: {
          name: 'node',
          environment: 'node',
          include: [
            'scripts/**/*.test.ts',
            'tests/vault-api/**/*.test.ts',
            'tests/install/**/*.test.ts',
          ],
          // A PostgreSQL cluster for the run when MOSSGATE_VAULT_STORE=postgresql.
          globalSetup: ['scripts/lib/postgres.global-setup.ts'],
          testTimeout: 30_000,
          hookTimeout: 90_000,
        },
      },
      // The built host under Xvfb; scripts/test runs this project as its own layer. Its
      // signed-in files start their servers on the host's compiled-in ports, so one at a time.
      {
        test: {
          name: 'host',
          fileParallelism: false,
          environment: 'node',
          include: ['e2e/host/**/*.test.ts'],
          testTimeout: 30_000,
          hookTimeout: 60_000,
        },
      },
    ],
  },
});
