const loopbackHosts = new Set(['localhost', '127.0.0.1', '[::1]']);

const notLocalMessage = 'The Firebase Auth emulator must use a local HTTP origin.';

/**
 * The origin of the identity emulator named by the build, or an error when the
 * setting is anything but a plain loopback http origin. The host name must be
 * one of the three loopback spellings: a name that merely resolves to the
 * loopback address could be pointed elsewhere later, and the emulator accepts
 * unsigned tokens.
 */
export function authEmulatorOrigin(setting: string): string {
  // Text that does not parse raises the parser's own TypeError on purpose.
  const url = new URL(setting);
  const isPlainLocalOrigin =
    url.protocol === 'http:' &&
    loopbackHosts.has(url.hostname) &&
    !url.username &&
    !url.password &&
    url.pathname === '/' &&
    !url.search &&
    !url.hash;
  if (!isPlainLocalOrigin) throw new Error(notLocalMessage);
  return url.origin;
}
