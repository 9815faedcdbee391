import { describe, expect, it } from 'vitest';
import { apiOrigin } from './api-origin';
import type { BuildSettings } from './build-settings';

const badUrl =
  'API_URL must be an HTTP(S) origin without an /api suffix, credentials, query or fragment.';

describe('apiOrigin', () => {
  it.each<[string, BuildSettings, string]>([
    ['local default', { BACKEND: 'local' }, 'http://localhost:4317'],
    ['empty mode counts as local', { BACKEND: '' }, 'http://localhost:4317'],
    ['absent mode counts as local', {}, 'http://localhost:4317'],
    [
      'firebase default site',
      { BACKEND: 'firebase', FIREBASE_PROJECT_ID: 'mossgate-7f3a' },
      'https://mossgate-7f3a.web.app',
    ],
    ['path "/" is dropped', { API_URL: 'https://vault.example.com/' }, 'https://vault.example.com'],
    ['no path', { API_URL: 'https://vault.example.com' }, 'https://vault.example.com'],
    [
      'https default port dropped',
      { API_URL: 'https://vault.example.com:443' },
      'https://vault.example.com',
    ],
    [
      'http default port dropped',
      { API_URL: 'http://vault.example.com:80/' },
      'http://vault.example.com',
    ],
    [
      'other port kept',
      { API_URL: 'https://vault.example.com:8443' },
      'https://vault.example.com:8443',
    ],
    [
      'bare "?" and "#" are empty',
      { API_URL: 'https://vault.example.com/?#' },
      'https://vault.example.com',
    ],
    [
      'http on any host',
      { API_URL: 'http://vault.internal.example:4317' },
      'http://vault.internal.example:4317',
    ],
    [
      'API_URL wins over the firebase default',
      { BACKEND: 'firebase', API_URL: 'https://api.example.com' },
      'https://api.example.com',
    ],
    ['host is lower-cased', { API_URL: 'HTTPS://Vault.Example.COM' }, 'https://vault.example.com'],
  ])('%s', (_, settings, origin) => {
    expect(apiOrigin(settings)).toBe(origin);
  });

  it.each<[string, BuildSettings, string]>([
    ['mode in another case', { BACKEND: 'Local' }, 'BACKEND must be local or firebase.'],
    ['mode in capitals', { BACKEND: 'FIREBASE' }, 'BACKEND must be local or firebase.'],
    [
      'bad mode with a valid API_URL',
      { BACKEND: 'cloud', API_URL: 'https://vault.example.com' },
      'BACKEND must be local or firebase.',
    ],
    [
      'firebase without project or URL',
      { BACKEND: 'firebase' },
      'Set your Firebase project or API URL to enable sign-in.',
    ],
    ['an /api suffix', { API_URL: 'https://vault.example.com/api' }, badUrl],
    ['any other path', { API_URL: 'https://vault.example.com/v1/' }, badUrl],
    ['a user name', { API_URL: 'https://me@vault.example.com' }, badUrl],
    ['a password', { API_URL: 'https://:secret@vault.example.com' }, badUrl],
    ['a query', { API_URL: 'https://vault.example.com/?a=1' }, badUrl],
    ['a fragment', { API_URL: 'https://vault.example.com/#top' }, badUrl],
    ['another scheme', { API_URL: 'ftp://vault.example.com' }, badUrl],
  ])('rejects %s', (_, settings, message) => {
    expect(() => apiOrigin(settings)).toThrow(new Error(message));
  });

  it('lets the URL parser report text that does not parse', () => {
    expect(() => apiOrigin({ API_URL: 'not a url' })).toThrow(TypeError);
  });

  it('reads the settings afresh on every call', () => {
    const settings: { API_URL: string } = { API_URL: 'https://one.example.com' };
    expect(apiOrigin(settings)).toBe('https://one.example.com');
    settings.API_URL = 'https://two.example.com';
    expect(apiOrigin(settings)).toBe('https://two.example.com');
  });
});
