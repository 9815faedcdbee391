export type { HostBridge } from './globals';
export { invokeHostCommand } from './invoke-host-command';
export { type CopyOptions, copyText } from './copy-text';
export { type NotificationOutcome, notifyCredentialRequest } from './notify-credential-request';
export { openExternalLink } from './open-external-link';
export { saveTextFile } from './save-text-file';
export { isAllowedSiteLink } from './site-link-policy';
export { ExternalLink } from './ExternalLink';
export { lazyModule } from './lazy-module';
