/**
 * The settings compiled into the UI. Every value is text; an absent setting and
 * an empty text mean the same thing.
 */
export interface BuildSettings {
  readonly BACKEND?: string;
  readonly API_URL?: string;
  readonly FIREBASE_PROJECT_ID?: string;
  readonly FIREBASE_API_KEY?: string;
  readonly FIREBASE_APP_ID?: string;
  readonly FIREBASE_AUTH_EMULATOR_URL?: string;
  /** The https origin of the product web site. */
  readonly SITE_ORIGIN?: string;
}

/** The keys the UI reads; the build profile may hold more (for the host only). */
export const buildSettingKeys = [
  'BACKEND',
  'API_URL',
  'FIREBASE_PROJECT_ID',
  'FIREBASE_API_KEY',
  'FIREBASE_APP_ID',
  'FIREBASE_AUTH_EMULATOR_URL',
  'SITE_ORIGIN',
] as const satisfies readonly (keyof BuildSettings)[];
