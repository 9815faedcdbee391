import { describe, expect, it, vi } from 'vitest';
import type { CredentialSet, VaultRequest } from '../../service';
import {
  fetchCredentials,
  nothingToSave,
  removeCredentials,
  saveCredentials,
} from './credential-requests';

const recordingApi = (answer: unknown = {}) => vi.fn<VaultRequest>(() => Promise.resolve(answer));
const set = (fields: Partial<CredentialSet>): CredentialSet => ({
  username: '',
  password: '',
  notes: '',
  ...fields,
});

describe('saving', () => {
  it.each([
    ['nothing at all', set({}), false],
    ['a username of spaces', set({ username: '   ' }), false],
    ['notes of spaces and line breaks', set({ notes: ' \n\t ' }), false],
    ['a password of spaces', set({ password: '   ' }), true],
    ['a username alone', set({ username: 'jo' }), true],
    ['notes alone', set({ notes: 'recovery codes in the safe' }), true],
  ])('%s: saved %s', async (_, values, sent) => {
    const api = recordingApi();
    const saving = saveCredentials(api, 'a', values);
    if (sent) {
      await saving;
      expect(api).toHaveBeenCalledTimes(1);
    } else {
      await expect(saving).rejects.toThrow(nothingToSave);
      expect(api).not.toHaveBeenCalled();
    }
  });

  it('sends the set exactly as typed, in the order username, password, notes', async () => {
    const api = recordingApi();
    await saveCredentials(api, 'a', { notes: ' n ', password: ' p ', username: ' u ' });
    expect(api).toHaveBeenCalledWith('/accounts/a/credentials', {
      method: 'POST',
      body: '{"username":" u ","password":" p ","notes":" n "}',
    });
  });
});

describe('paths', () => {
  it('encodes the account id in every request', async () => {
    const api = recordingApi({ credentials: null });
    await fetchCredentials(api, 'a/b c');
    await saveCredentials(api, 'a/b c', set({ username: 'u' }));
    await removeCredentials(api, 'a/b c');
    expect(api.mock.calls.map(([path, options]) => [path, options?.method])).toEqual([
      ['/accounts/a%2Fb%20c/credentials', 'GET'],
      ['/accounts/a%2Fb%20c/credentials', 'POST'],
      ['/accounts/a%2Fb%20c/credentials', 'DELETE'],
    ]);
  });
});

describe('fetching', () => {
  it.each([
    ['no credentials field', {}, null],
    ['credentials null', { credentials: null }, null],
    ['an empty answer', null, null],
    [
      'a set with a missing field',
      { credentials: { username: 'u', password: 'p' } },
      { username: 'u', password: 'p', notes: '' },
    ],
  ])('reads %s', async (_, answer, expected) => {
    expect(await fetchCredentials(recordingApi(answer), 'a')).toEqual(expected);
  });
});
