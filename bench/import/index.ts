// Usage: bench/import/run [ROUNDS]
// 500 accounts imported end to end in Chromium, against the real identity
// emulator and vault service: the file chosen -> the preview on screen ->
// "Import 500 accounts" -> the summary, for a plain otpauth list and for an
// encrypted Mossgate backup (whose password is typed once the file is read).
import { rmSync } from 'node:fs';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { launchBrowser } from '../../e2e/support/browser';
import { serveBundle } from '../../e2e/support/bundle-server';
import { signInThroughUi } from '../../e2e/support/signed-in';
import { buildTestBundle, testProfile } from '../../e2e/support/test-bundle';
import { vaultUsers } from '../../e2e/support/vault-user';
import { startIdentityEmulator } from '../../scripts/lib/identity-emulator';
import { startVault } from '../../scripts/lib/vault-service';
import { writeEncryptedBackup } from '../../ui/enrolment/import';
import { otpauthList } from '../../ui/enrolment/export';
import { base32Encode } from '../../ui/enrolment/test-support/base32';
import { median } from '../statistics';

const rounds = Number(process.argv[2] ?? 3);
const count = 500;
const password = 'a long backup password';

const accounts = Array.from({ length: count }, (_, n) => ({
  name: `Service ${n}`,
  login: `user${n}@example.com`,
  secret: base32Encode(new Uint8Array([n >> 8, n & 255, 1, 2, 3, 4, 5, 6, 7, 8])),
  category: 'Work' as const,
}));
const plain = otpauthList(accounts);
const backup = await writeEncryptedBackup(accounts, password);

interface Sample {
  readonly previewMs: number;
  readonly sendMs: number;
}

/** One import of `text` into a new user's empty vault; the times of its two halves. */
async function importOnce(page: Page, text: string, protectedFile: boolean): Promise<Sample> {
  await page.getByRole('button', { name: 'Settings' }).first().click();
  await page.getByRole('button', { name: 'Import', exact: true }).click();
  const dialog = page.getByRole('dialog');
  const start = performance.now();
  await page
    .getByLabel('Choose export file')
    .setInputFiles({ name: 'export.txt', mimeType: 'text/plain', buffer: Buffer.from(text) });
  if (protectedFile) {
    await dialog.getByLabel('Password of this file').fill(password);
    await dialog.getByRole('button', { name: 'Open file' }).click();
  }
  const importButton = dialog.getByRole('button', { name: `Import ${count} accounts` });
  await importButton.waitFor({ timeout: 60_000 });
  const previewed = performance.now();
  await importButton.click();
  await dialog
    .getByRole('heading', { name: `Added ${count} accounts to your vault.` })
    .waitFor({ timeout: 120_000 });
  const done = performance.now();
  return { previewMs: previewed - start, sendMs: done - previewed };
}

const emulator = await startIdentityEmulator();
let policy = '';
const dist = join(import.meta.dirname, '../../build/e2e/bench-import/dist');
const app = await serveBundle(dist, () => policy);
const vault = await startVault({
  emulatorOrigin: emulator.origin,
  args: ['--allow-origin', app.origin],
});
const browser = await launchBrowser();
try {
  const bundle = await buildTestBundle(testProfile(emulator.origin, vault.origin), 'bench-import');
  policy = bundle.contentSecurityPolicy;
  const users = vaultUsers(emulator.origin, vault.origin);
  for (const [label, text, protectedFile] of [
    ['otpauth list', plain, false],
    ['encrypted backup', backup, true],
  ] as const) {
    const samples: Sample[] = [];
    for (let round = 0; round < rounds; round++) {
      const user = await users.verified();
      const page = await signInThroughUi(browser, app.origin, user);
      samples.push(await importOnce(page, text, protectedFile));
      if ((await users.accounts(user)).length !== count) throw new Error('accounts went missing');
      await page.context().close();
    }
    const preview = median(samples.map((sample) => sample.previewMs));
    const send = median(samples.map((sample) => sample.sendMs));
    console.log(
      `${count} accounts, ${label.padEnd(16)} file -> preview ${preview.toFixed(0).padStart(5)} ms` +
        `   preview -> summary ${send.toFixed(0).padStart(5)} ms` +
        `   end to end ${(preview + send).toFixed(0).padStart(5)} ms   (median of ${rounds})`,
    );
  }
} finally {
  await browser.close();
  await app.close();
  await vault.stop();
  rmSync(vault.dataDir, { recursive: true, force: true });
  await emulator.stop();
}
