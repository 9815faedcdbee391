import { describe, expect, it } from 'vitest';
import { authEmulatorOrigin } from './emulator-origin';

const notLocal = 'The Firebase Auth emulator must use a local HTTP origin.';

describe('authEmulatorOrigin', () => {
  it.each([
    ['http://127.0.0.1:9099', 'http://127.0.0.1:9099'],
    ['http://localhost:9099/', 'http://localhost:9099'],
    ['http://[::1]:9099', 'http://[::1]:9099'],
    ['http://localhost', 'http://localhost'],
    ['http://127.0.0.1:9099/?#', 'http://127.0.0.1:9099'],
  ])('accepts %s', (setting, origin) => {
    expect(authEmulatorOrigin(setting)).toBe(origin);
  });

  it.each([
    ['https', 'https://127.0.0.1:9099'],
    ['a path', 'http://127.0.0.1:9099/emulator'],
    ['a user name', 'http://me@127.0.0.1:9099'],
    ['a password', 'http://:pw@127.0.0.1:9099'],
    ['a query', 'http://127.0.0.1:9099/?x=1'],
    ['a fragment', 'http://127.0.0.1:9099/#x'],
    ['a name that resolves to loopback', 'http://localtest.me:9099'],
    ['another loopback address', 'http://127.0.0.2:9099'],
    ['a remote host', 'http://emulator.example.com:9099'],
  ])('rejects %s', (_, setting) => {
    expect(() => authEmulatorOrigin(setting)).toThrow(new Error(notLocal));
  });

  it('lets the URL parser report text that does not parse', () => {
    expect(() => authEmulatorOrigin('127.0.0.1:9099')).toThrow(TypeError);
  });
});
