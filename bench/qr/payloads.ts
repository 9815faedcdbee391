import type { Random } from './random';

// Issuers and accounts as setup pages write them: some percent-encoded, some
// with raw UTF-8 in byte mode, which is where a decoder's text handling shows.
const issuers = [
  'GitHub',
  'Example Bank',
  'Acme Cloud',
  'Zürich Versicherung',
  'Société Générale',
  'Łódź Transit',
  'Northwind',
  'Fabrikam%20Mail',
  'Contoso',
  '東京サービス',
];
const accounts = [
  'alice@example.com',
  'bob.smith@example.org',
  'ops-team',
  'jürgen.müller@example.de',
  'chloé@example.fr',
  'u4829173',
];
const longIssuers = [
  'Northwind Traders Cloud Infrastructure Console',
  'Fabrikam Regional Health Services Patient Portal',
  'Contoso Municipal Utilities Customer Self-Service',
];
const longAccounts = [
  'firstname.lastname+infrastructure-operations@example-subsidiary.co.uk',
  'service-account-billing-reconciliation-nightly@corp.example.com',
  'maría-josé.fernández-garcía@departamento.example.es',
];
const base32 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

function secret(random: Random, length: number): string {
  let text = '';
  for (let index = 0; index < length; index++) text += random.pick([...base32]);
  return text;
}

/** A TOTP setup URI of ordinary length (versions 4 to 8). */
export function ordinaryPayload(random: Random): string {
  const issuer = random.pick(issuers);
  const account = random.pick(accounts);
  const key = secret(random, random.pick([16, 26, 32]));
  const extras = random.next() < 0.4 ? '&algorithm=SHA1&digits=6&period=30' : '';
  return `otpauth://totp/${issuer}:${account}?secret=${key}&issuer=${issuer}${extras}`;
}

/** A setup URI with long labels and a logo address, which needs a high version. */
export function longPayload(random: Random): string {
  const issuer = random.pick(longIssuers);
  const account = random.pick(longAccounts);
  const key = secret(random, random.pick([32, 52, 64]));
  const logo = `https://static.${random.pick(['example-cdn.net', 'assets.example.com'])}/brand/${random.integer(1000, 9999)}/logos/authenticator-icon-512x512.png`;
  const note = random.next() < 0.5 ? `&note=${encodeURIComponent(`Enrolled from ${issuer}`)}` : '';
  return `otpauth://totp/${encodeURIComponent(issuer)}:${account}?secret=${key}&issuer=${encodeURIComponent(issuer)}&algorithm=SHA256&digits=8&period=30&image=${encodeURIComponent(logo)}${note}`;
}
