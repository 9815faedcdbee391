export type { BuildSettings } from './build-settings';
export { buildSettings } from './build-settings.generated';
export { apiOrigin } from './api-origin';
export { authEmulatorOrigin } from './emulator-origin';
export { siteLinks, type SiteLink } from './site-links';
