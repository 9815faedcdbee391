export type { BuildSettings } from './build-settings';
export { buildSettings } from './build-settings.generated';
export { apiOrigin } from './api-origin';
export { authEmulatorOrigin } from './emulator-origin';
export { siteLinks, type SiteLink } from './site-links';
export type { Session } from './session';
export { ServiceError, isSessionLoss } from './service-error';
export { identityClient } from './identity-client';
export { mapIdentityError } from './identity-errors';
export {
  hasPasswordProvider,
  passwordSignIn,
  reauthenticateWithPassword,
  requireSession,
  resendVerificationEmail,
  sendPasswordReset,
  signOutIdentity,
  tokenForSession,
} from './identity-session';
export { callVaultService, type VaultRequestOptions } from './vault-request';
export {
  loadVaultSnapshot,
  type SnapshotListeners,
  type VaultRequest,
  type VaultSnapshot,
} from './vault-snapshot';
export type { ActivityEvent, CredentialSet, VaultAccount } from './vault-records';
