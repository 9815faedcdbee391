import { expect, it } from 'vitest';
import { siteLinksFor } from './site-links';

it('lists the three site pages in order on the product web site', () => {
  expect(siteLinksFor({ SITE_ORIGIN: 'https://site.example.com' })).toEqual([
    { label: 'Privacy policy', href: 'https://site.example.com/privacy' },
    { label: 'Terms of use', href: 'https://site.example.com/terms' },
    { label: 'Help & support', href: 'https://site.example.com/support' },
  ]);
});
