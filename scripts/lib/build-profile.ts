// Turns one build profile (config/<name>.json) into everything that is compiled
// in from it, so that the UI's settings and the host's content security policy
// are derived from the same values and cannot disagree.
import { apiOrigin } from '../../ui/service/api-origin';
import { buildSettingKeys, type BuildSettings } from '../../ui/service/build-settings';
import { authEmulatorOrigin } from '../../ui/service/emulator-origin';

const hostOnlyKeys = ['IDENTITY_ACCOUNT_ORIGIN', 'IDENTITY_TOKEN_ORIGIN'] as const;

export type BuildProfile = BuildSettings & {
  readonly IDENTITY_ACCOUNT_ORIGIN: string;
  readonly IDENTITY_TOKEN_ORIGIN: string;
};

/** Checks a parsed profile and returns it typed; throws with a message naming the fault. */
export function parseProfile(raw: unknown): BuildProfile {
  if (typeof raw !== 'object' || raw === null || Array.isArray(raw)) {
    throw new Error('a build profile must be a JSON object');
  }
  const known = new Set<string>([...buildSettingKeys, ...hostOnlyKeys]);
  for (const [key, value] of Object.entries(raw)) {
    if (!known.has(key)) throw new Error(`unknown setting ${key}`);
    if (typeof value !== 'string') throw new Error(`${key} must be text`);
  }
  const profile = raw as BuildProfile;
  for (const key of ['SITE_ORIGIN', ...hostOnlyKeys] as const) {
    requireHttpsOrigin(key, profile[key]);
  }
  // A build whose vault or emulator setting is unusable could never sign anyone in.
  apiOrigin(profile);
  if (profile.FIREBASE_AUTH_EMULATOR_URL) authEmulatorOrigin(profile.FIREBASE_AUTH_EMULATOR_URL);
  return profile;
}

function requireHttpsOrigin(key: string, value: string | undefined): void {
  const url = value ? URL.parse(value) : null;
  if (!url || url.protocol !== 'https:' || url.origin + '/' !== url.href) {
    throw new Error(`${key} must be an https origin`);
  }
}

/** The settings the UI sees: only its own keys, with absent ones as empty text. */
export function uiSettings(profile: BuildProfile): Required<BuildSettings> {
  return Object.fromEntries(
    buildSettingKeys.map((key) => [key, profile[key] ?? '']),
  ) as Required<BuildSettings>;
}

/**
 * The origins the UI may connect to besides its own: the vault service and the
 * identity provider's account and token endpoints (both the emulator when one is set).
 */
export function connectOrigins(profile: BuildProfile): string[] {
  const emulator = profile.FIREBASE_AUTH_EMULATOR_URL
    ? authEmulatorOrigin(profile.FIREBASE_AUTH_EMULATOR_URL)
    : '';
  const identity = emulator
    ? [emulator]
    : [profile.IDENTITY_ACCOUNT_ORIGIN, profile.IDENTITY_TOKEN_ORIGIN];
  return [...new Set([apiOrigin(profile), ...identity])];
}

/** The host's bridge travels over script messages; these name its endpoint for the policy. */
const ipcSources = ['ipc:', 'http://ipc.localhost'];

/** The content security policy of every HTML document, before per-document script hashes. */
export function contentSecurityPolicy(profile: BuildProfile): string {
  const directives: [string, string[]][] = [
    ['default-src', ["'self'"]],
    ['script-src', ["'self'"]],
    ['style-src', ["'self'", "'unsafe-inline'"]],
    ['img-src', ["'self'", 'data:', 'blob:']],
    ['media-src', ["'self'", 'blob:']],
    ['font-src', ["'self'"]],
    ['connect-src', ["'self'", ...ipcSources, ...connectOrigins(profile)]],
    ['object-src', ["'none'"]],
    ['base-uri', ["'self'"]],
    ['form-action', ["'none'"]],
    ['frame-src', ["'none'"]],
  ];
  return directives.map(([name, sources]) => `${name} ${sources.join(' ')}`).join('; ');
}

export function siteHost(profile: BuildProfile): string {
  return new URL(profile.SITE_ORIGIN ?? '').hostname;
}

export function settingsModuleSource(profile: BuildProfile, source: string): string {
  return `// Generated from ${source} by scripts/generate-build-profile.ts; do not edit.
import type { BuildSettings } from './build-settings';

export const buildSettings: BuildSettings = Object.freeze(${JSON.stringify(uiSettings(profile), null, 2)});
`;
}

/** The site host for the link policy of ui/host, which may not import ui/service. */
export function siteHostModuleSource(profile: BuildProfile, source: string): string {
  return `// Generated from ${source} by scripts/generate-build-profile.ts; do not edit.
export const siteHost = ${JSON.stringify(siteHost(profile))};
`;
}

export function hostHeaderSource(profile: BuildProfile, source: string): string {
  // JSON string syntax is a valid C++ narrow string literal for this text.
  return `// Generated from ${source} by scripts/generate-build-profile.ts; do not edit.
#pragma once
#include <string_view>

namespace mossgate::build_profile {
inline constexpr std::string_view content_security_policy = ${JSON.stringify(contentSecurityPolicy(profile))};
inline constexpr std::string_view site_host = ${JSON.stringify(siteHost(profile))};
}  // namespace mossgate::build_profile
`;
}
