import { describe, expect, it } from 'vitest';
import { normalizeRoute, readRoute, redirectFor } from './routes';

describe('normalizeRoute', () => {
  it.each([
    ['/', false, '/login'],
    ['/', true, '/dashboard'],
    ['/login', true, '/dashboard'],
    ['/register', true, '/dashboard'],
    ['/login', false, '/login'],
    ['/register', false, '/register'],
    ['/dashboard', false, '/dashboard'],
  ])('%s for verified=%s is %s', (route, verified, expected) => {
    expect(normalizeRoute(route, verified)).toBe(expected);
  });
});

describe('redirectFor', () => {
  const verified = { emailVerified: true };
  const unverified = { emailVerified: false };
  it.each([
    ['/', null, '/login'],
    ['/', verified, '/dashboard'],
    ['/login', verified, '/dashboard'],
    ['/register', verified, '/dashboard'],
    ['/dashboard', null, '/login'],
    ['/dashboard', unverified, null],
    ['/dashboard', verified, null],
    ['/login', null, null],
    ['/login', unverified, null],
    ['/somewhere', null, '/login'],
    ['/somewhere', verified, '/dashboard'],
  ])('%s with %o goes to %s', (route, session, expected) => {
    expect(redirectFor(route, session)).toBe(expected);
  });
});

it('reads an empty fragment as "/"', () => {
  window.location.hash = '';
  expect(readRoute()).toBe('/');
  window.location.hash = '#/register';
  expect(readRoute()).toBe('/register');
});
