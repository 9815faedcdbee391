import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { apiOrigin } from '../../ui/service/api-origin';
import { authEmulatorOrigin } from '../../ui/service/emulator-origin';
import {
  contentSecurityPolicy,
  hostHeaderSource,
  parseProfile,
  siteHost,
  siteHostModuleSource,
} from './build-profile';

const configDir = join(import.meta.dirname, '../../config');
const profiles = readdirSync(configDir).filter((file) => file.endsWith('.json'));

function connectSources(policy: string): string[] {
  const directive = policy.split('; ').find((part) => part.startsWith('connect-src '));
  return directive?.split(' ').slice(1) ?? [];
}

describe.each(profiles)('profile %s', (file) => {
  const profile = parseProfile(JSON.parse(readFileSync(join(configDir, file), 'utf8')));

  it('lets the UI connect to exactly its vault service and identity endpoints', () => {
    const identity = profile.FIREBASE_AUTH_EMULATOR_URL
      ? [authEmulatorOrigin(profile.FIREBASE_AUTH_EMULATOR_URL)]
      : [profile.IDENTITY_ACCOUNT_ORIGIN, profile.IDENTITY_TOKEN_ORIGIN];
    const remote = connectSources(contentSecurityPolicy(profile)).filter((source) =>
      /^https?:\/\/(?!ipc\.localhost$)/.test(source),
    );
    expect(new Set(remote)).toEqual(new Set([apiOrigin(profile), ...identity]));
  });

  it('compiles the same policy and site host into the host', () => {
    const header = hostHeaderSource(profile, file);
    expect(header).toContain(JSON.stringify(contentSecurityPolicy(profile)));
    expect(header).toContain(`site_host = ${JSON.stringify(siteHost(profile))}`);
  });

  it('gives the UI link policy the same site host as the site links', () => {
    const module = siteHostModuleSource(profile, file);
    expect(module).toContain(
      `siteHost = ${JSON.stringify(new URL(profile.SITE_ORIGIN ?? '').hostname)};`,
    );
  });
});

describe('contentSecurityPolicy', () => {
  it('keeps the directives in their fixed order', () => {
    const local = parseProfile(JSON.parse(readFileSync(join(configDir, 'local.json'), 'utf8')));
    expect(contentSecurityPolicy(local)).toBe(
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; " +
        "img-src 'self' data: blob:; media-src 'self' blob:; font-src 'self'; " +
        "connect-src 'self' ipc: http://ipc.localhost http://localhost:4317 http://127.0.0.1:9099; " +
        "object-src 'none'; base-uri 'self'; form-action 'none'; frame-src 'none'",
    );
  });
});

describe('parseProfile', () => {
  const valid = {
    BACKEND: 'local',
    SITE_ORIGIN: 'https://site.example.com',
    IDENTITY_ACCOUNT_ORIGIN: 'https://accounts.example.com',
    IDENTITY_TOKEN_ORIGIN: 'https://tokens.example.com',
  };

  it.each<[string, unknown, string]>([
    ['a list', [], 'a build profile must be a JSON object'],
    ['a misspelt key', { ...valid, API_ULR: '' }, 'unknown setting API_ULR'],
    ['a number', { ...valid, API_URL: 4317 }, 'API_URL must be text'],
    [
      'an http site',
      { ...valid, SITE_ORIGIN: 'http://site.example.com' },
      'SITE_ORIGIN must be an https origin',
    ],
    [
      'a site with a path',
      { ...valid, SITE_ORIGIN: 'https://site.example.com/home' },
      'SITE_ORIGIN must be an https origin',
    ],
    [
      'no token endpoint',
      { ...valid, IDENTITY_TOKEN_ORIGIN: '' },
      'IDENTITY_TOKEN_ORIGIN must be an https origin',
    ],
    [
      'an unusable API URL',
      { ...valid, API_URL: 'https://vault.example.com/api' },
      'API_URL must be an HTTP(S)',
    ],
    [
      'a remote emulator',
      { ...valid, FIREBASE_AUTH_EMULATOR_URL: 'http://10.0.0.2:9099' },
      'local HTTP origin',
    ],
  ])('rejects %s', (_, raw, message) => {
    expect(() => parseProfile(raw)).toThrow(message);
  });
});
