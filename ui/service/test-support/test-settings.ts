import { inject } from 'vitest';
import type { BuildSettings } from '../build-settings';

type Mutable<T> = { -readonly [K in keyof T]: T[K] };

/**
 * Build settings pointed at the run's identity emulator. The object stays
 * mutable so a test can aim the vault requests at a server of its own; the
 * request layer reads the settings afresh on every request.
 */
export function testSettings(): Mutable<BuildSettings> {
  return {
    BACKEND: 'local',
    API_URL: '',
    FIREBASE_PROJECT_ID: 'demo-mossgate',
    FIREBASE_API_KEY: 'AIzaSyLocalMossgateEmulatorKey000000000',
    FIREBASE_APP_ID: '1:000000000000:web:00000000000000000000aa',
    FIREBASE_AUTH_EMULATOR_URL: inject('identityEmulatorOrigin'),
    SITE_ORIGIN: 'https://site.example.com',
  };
}
