import { describe, expect, it, vi } from 'vitest';
import { ServiceError } from '../../service';
import { importMessages, writeEncryptedBackup } from '../import';
import { manualEntryMessages } from '../manual-entry';
import { base32Encode } from '../test-support/base32';
import { fakeDevices } from '../test-support/fake-devices';
import { transferPayload, transferUri } from '../test-support/transfer-payload';
import { type ImportDialogState, initialImportState, missingCodes } from './import-dialog-state';
import { createImportDialog } from './import-dialog-model';
import type { KnownAccount } from './import-rows';
import type { ImportDraft } from './import-sending';
import { inVaultReason, uncheckedReason } from './import-summary';

const key = (n: number) =>
  `otpauth://totp/Svc${n}:user${n}?secret=${'A'.repeat(15)}${'BCDEFGHIJKLMNOP'[n % 15]}`;

function harness(
  options: {
    known?: KnownAccount[];
    send?: (drafts: readonly ImportDraft[]) => Promise<number>;
  } = {},
) {
  let state: ImportDialogState = initialImportState;
  const sent: { drafts: readonly ImportDraft[]; source: string; key: string }[] = [];
  const send = vi.fn((drafts: readonly ImportDraft[], source: string, idempotencyKey: string) => {
    sent.push({ drafts, source, key: idempotencyKey });
    return options.send ? options.send(drafts) : Promise.resolve(drafts.length);
  });
  let keys = 0;
  const onImported = vi.fn();
  const model = createImportDialog({
    known: () => options.known ?? [],
    send,
    onImported,
    devices: fakeDevices().devices,
    get: () => state,
    update: (patch) => {
      state = { ...state, ...patch };
    },
    preview: () => null,
    newKey: () => `key-${++keys}`,
    wait: () => Promise.resolve(),
  });
  return { model, send, sent, onImported, state: () => state };
}

const file = (text: string, name = 'export.txt') => new File([text], name);
const rowView = (state: ImportDialogState) =>
  state.rows.map(({ name, login, status, inVault, checked }) => ({
    name,
    login,
    status,
    inVault,
    checked,
  }));

describe('reading what to import', () => {
  it('previews every entry with its status; the vault’s own accounts stay unchecked', async () => {
    const h = harness({ known: [{ name: 'Svc1', login: 'user1' }] });
    const list = [
      key(1),
      key(2),
      'otpauth://hotp/Counter:ana?secret=JBSWY3DPEHPK3PXP',
      key(2).replace('Svc2:user2', 'Again:copy'),
      `otpauth://totp/${'N'.repeat(61)}:ana?secret=GEZDGNBVGY3TQOJQ`,
    ].join('\n');
    await h.model.readFile(file(list));
    expect(h.state()).toMatchObject({ step: 'preview', source: expect.any(String), error: '' });
    expect(rowView(h.state())).toEqual([
      { name: 'Svc1', login: 'user1', status: 'ready', inVault: true, checked: false },
      { name: 'Svc2', login: 'user2', status: 'ready', inVault: false, checked: true },
      { name: 'Counter', login: 'ana', status: 'unsupported', inVault: false, checked: false },
      { name: 'Again', login: 'copy', status: 'duplicate', inVault: false, checked: false },
      { name: 'N'.repeat(61), login: 'ana', status: 'invalid', inVault: false, checked: false },
    ]);
  });

  it('lets a row refused for its name be corrected in place, and judged again', async () => {
    const h = harness();
    const aegisLike = JSON.stringify({
      version: 1,
      entries: [
        {
          type: 'totp',
          name: 'ana',
          issuer: '   ',
          info: { secret: 'JBSWY3DPEHPK3PXP', algo: 'SHA1', digits: 6, period: 30 },
        },
      ],
    });
    await h.model.readFile(
      file(`{"version":1,"header":{"slots":null,"params":null},"db":${aegisLike}}`),
    );
    const [row] = h.state().rows;
    expect(row).toMatchObject({
      status: 'invalid',
      reason: manualEntryMessages.name,
      correctable: true,
    });
    h.model.correct(row?.id ?? -1, 'name', 'Acme');
    expect(h.state().rows[0]).toMatchObject({ status: 'ready', checked: true, name: 'Acme' });
    h.model.correct(row?.id ?? -1, 'name', ' ');
    expect(h.state().rows[0]).toMatchObject({
      status: 'invalid',
      checked: false,
      reason: manualEntryMessages.name,
    });
  });

  it('asks for the password of a protected file and keeps asking until it opens it', async () => {
    const backup = await writeEncryptedBackup(
      [{ name: 'Acme', login: 'ana', secret: 'JBSWY3DPEHPK3PXP', category: 'Personal' }],
      'correct horse',
    );
    const h = harness();
    await h.model.readFile(file(backup, 'backup.json'));
    expect(h.state()).toMatchObject({
      step: 'choose',
      locked: { fileName: 'backup.json' },
      error: '',
    });
    await h.model.unlock('wrong');
    expect(h.state()).toMatchObject({ step: 'choose', error: importMessages.wrongPassword });
    await h.model.unlock('correct horse');
    expect(h.state()).toMatchObject({ step: 'preview', locked: null, error: '' });
    expect(h.state().rows[0]).toMatchObject({
      name: 'Acme',
      category: 'Personal',
      status: 'ready',
    });
  });

  it('says so for a file it cannot read, and stays ready for another', async () => {
    const h = harness();
    await h.model.readFile(file('name,secret\nAcme,JBSWY3DPEHPK3PXP'));
    expect(h.state()).toMatchObject({
      step: 'choose',
      busy: false,
      error: importMessages.notExport,
    });
  });
});

describe('a batch of transfer codes', () => {
  const code = (index: number, id = 7) =>
    transferUri(
      transferPayload(
        [{ secret: new Uint8Array([index + 1, 2, 3, 4, 5]), issuer: `Svc${index}`, name: 'ana' }],
        {
          size: 3,
          index,
          id,
        },
      ),
    );

  it('collects the codes in any order, ignores one read twice, and names those still missing', async () => {
    const h = harness();
    await h.model.takeTransfer(code(1));
    await h.model.takeTransfer(code(1));
    expect(h.state().transfer).toEqual({ id: 7, size: 3, read: [1] });
    expect(missingCodes(h.state().transfer ?? { id: 0, size: 0, read: [] })).toEqual([1, 3]);
    await h.model.takeTransfer(code(0));
    expect(h.state().step).toBe('choose');
    await h.model.takeTransfer(code(2));
    expect(h.state().step).toBe('preview');
    expect(h.state().rows.map((row) => row.name)).toEqual(['Svc1', 'Svc0', 'Svc2']);
  });

  it('starts over with a code of another batch', async () => {
    const h = harness();
    await h.model.takeTransfer(code(0));
    await h.model.takeTransfer(code(1, 8));
    expect(h.state().transfer).toEqual({ id: 8, size: 3, read: [1] });
    expect(h.state().rows.map((row) => row.name)).toEqual(['Svc1']);
  });

  it('refuses a setup QR in place of a transfer code', async () => {
    const h = harness();
    await h.model.takeTransfer(key(1));
    expect(h.state()).toMatchObject({ step: 'choose', error: importMessages.notTransfer });
  });
});

describe('sending', () => {
  // Distinct ten-byte keys, so that no entry is a duplicate of another.
  const many = (count: number) =>
    Array.from({ length: count }, (_, n) => {
      const secret = base32Encode(new Uint8Array([n >> 8, n & 255, 1, 2, 3, 4, 5, 6, 7, 8]));
      return `otpauth://totp/Svc${n}:user${n}?secret=${secret}`;
    });

  async function previewOf(h: ReturnType<typeof harness>, lines: string[]) {
    await h.model.readFile(file(lines.join('\n')));
    return h.state().rows.filter((row) => row.status === 'ready').length;
  }

  it('sends the checked rows in parts of at most 100, each under its own key, then sums up', async () => {
    const h = harness({ known: [{ name: 'Svc0', login: 'user0' }] });
    const ready = await previewOf(h, many(260));
    h.model.setChecked(h.state().rows[1]?.id ?? -1, false);
    h.model.setAllCategories('Personal');
    await h.model.start();
    const sizes = h.sent.map((part) => part.drafts.length);
    expect(sizes.every((size) => size <= 100)).toBe(true);
    expect(sizes.reduce((a, b) => a + b, 0)).toBe(ready - 2);
    expect(new Set(h.sent.map((part) => part.key)).size).toBe(h.sent.length);
    expect(h.sent[0]?.drafts[0]).toMatchObject({ category: 'Personal', type: 'totp', digits: 6 });
    expect(h.onImported).toHaveBeenCalledTimes(1);
    expect(h.state()).toMatchObject({ step: 'summary', progress: { added: ready - 2 } });
    expect(h.state().summary).toMatchObject({ added: ready - 2, notSent: 0, cancelled: false });
    expect(h.state().summary?.skipped).toEqual(
      expect.arrayContaining([
        { reason: inVaultReason, count: 1 },
        { reason: uncheckedReason, count: 1 },
      ]),
    );
  });

  it('sends a part again under the same key when its answer was lost, and stops at a refusal', async () => {
    let calls = 0;
    const h = harness({
      send: (drafts) => {
        calls += 1;
        if (calls === 1) return Promise.reject(new TypeError('Failed to fetch'));
        if (calls === 2) return Promise.resolve(drafts.length);
        return Promise.reject(new ServiceError('Account 3: bad key', 400, 'invalid-secret'));
      },
    });
    await previewOf(h, many(150));
    await h.model.start();
    expect(h.sent.map((part) => part.key)).toEqual(['key-1', 'key-1', 'key-2']);
    expect(h.state().summary).toMatchObject({
      added: 100,
      failure: 'Account 3: bad key',
      cancelled: false,
    });
    expect(h.state().summary?.notSent).toBeGreaterThan(0);
  });

  it('stops after the part on its way when cancelled, and reports what was added', async () => {
    let release: () => void = () => undefined;
    const h = harness({
      send: (drafts) => new Promise((resolve) => (release = () => resolve(drafts.length))),
    });
    const ready = await previewOf(h, many(250));
    const running = h.model.start();
    await vi.waitFor(() => expect(h.sent).toHaveLength(1));
    h.model.cancel();
    expect(h.state().cancelling).toBe(true);
    release();
    await running;
    expect(h.sent).toHaveLength(1);
    expect(h.state().summary).toMatchObject({ added: 100, cancelled: true, notSent: ready - 100 });
    expect(h.onImported).toHaveBeenCalled();
  });
});
