import { expect, it } from 'vitest';
import { startIdentityEmulator } from './identity-emulator';

it('starts the identity emulator on a free port and stops it', async () => {
  const emulator = await startIdentityEmulator();
  const { origin } = emulator;
  try {
    const response = await fetch(
      `${origin}/identitytoolkit.googleapis.com/v1/accounts:signUp?key=any`,
      {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({
          email: 'a@example.com',
          password: 'secret1',
          returnSecureToken: true,
        }),
      },
    );
    expect(response.status).toBe(200);
  } finally {
    await emulator.stop();
  }
  await expect(fetch(origin)).rejects.toThrow();
}, 90_000);
