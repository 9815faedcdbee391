import { describe, expect, it } from 'vitest';
import { isAllowedSiteLinkFor } from './site-link-policy';

describe('isAllowedSiteLinkFor', () => {
  it.each([
    ['https://site.example/privacy', true],
    ['https://site.example/terms', true],
    ['https://site.example/support?x=1#y', true],
    ['https://SITE.example/privacy', true],
    ['https://site.example:8443/privacy', true],
    ['https://site.example', true],
    ['http://site.example/privacy', false],
    ['https://user@site.example/privacy', false],
    ['https://:pw@site.example/privacy', false],
    ['https://site.example.evil.example/', false],
    ['mailto:help@site.example', false],
    ['site.example/privacy', false],
    ['', false],
  ])('%s -> %s', (url, allowed) => {
    expect(isAllowedSiteLinkFor(url, 'site.example')).toBe(allowed);
  });
});
