import { connect } from 'node:net';
import { expect, it } from 'vitest';
import { startIdentityEmulator } from './identity-emulator';

/** The emulator's answer to the admin listing of users, sent with `host` as Host. */
function hostAnswer(origin: string, host: string): Promise<string> {
  const { hostname, port } = new URL(origin);
  return new Promise((resolve, reject) => {
    const socket = connect({ host: hostname, port: Number(port) });
    let got = '';
    socket.on('data', (chunk: Buffer) => (got += chunk.toString()));
    socket.on('error', reject);
    socket.on('close', () => resolve(got));
    socket.end(
      `GET /identitytoolkit.googleapis.com/v1/projects/demo-mossgate/accounts:batchGet HTTP/1.1\r\n` +
        `Host: ${host}\r\nAuthorization: Bearer owner\r\nConnection: close\r\n\r\n`,
    );
  });
}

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
    // What a page whose name was rebound to this machine sends.
    const rebound = await hostAnswer(origin, 'rebound.example:' + new URL(origin).port);
    expect(rebound).toMatch(/^HTTP\/1\.1 421 /);
    expect(await hostAnswer(origin, `localhost:${new URL(origin).port}`)).toMatch(
      /^HTTP\/1\.1 200 /,
    );
  } finally {
    await emulator.stop();
  }
  await expect(fetch(origin)).rejects.toThrow();
}, 90_000);
