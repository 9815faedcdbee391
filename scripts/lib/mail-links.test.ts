import { afterAll, beforeAll, expect, it } from 'vitest';
import { startIdentityEmulator, type IdentityEmulator } from './identity-emulator';
import { describeMailLink, watchMailLinks, type MailLink } from './mail-links';

let emulator: IdentityEmulator;
beforeAll(async () => {
  emulator = await startIdentityEmulator();
}, 90_000);
afterAll(async () => {
  await emulator?.stop();
});

async function send(
  path: string,
  payload: Record<string, unknown>,
): Promise<Record<string, unknown>> {
  const response = await fetch(
    `${emulator.origin}/identitytoolkit.googleapis.com/v1/${path}?key=any`,
    {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(payload),
    },
  );
  return (await response.json()) as Record<string, unknown>;
}

it('reports each verification and password-reset mail of the emulator once', async () => {
  const links: MailLink[] = [];
  const stop = watchMailLinks(emulator.origin, emulator.projectId, (link) => links.push(link), 50);
  try {
    const user = await send('accounts:signUp', {
      email: 'mail@example.com',
      password: 'secret1',
      returnSecureToken: true,
    });
    await send('accounts:sendOobCode', { requestType: 'VERIFY_EMAIL', idToken: user.idToken });
    await send('accounts:sendOobCode', {
      requestType: 'PASSWORD_RESET',
      email: 'mail@example.com',
    });
    await expect.poll(() => links.length, { timeout: 5_000 }).toBe(2);
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(links).toHaveLength(2);
    const lines = links.map(describeMailLink).sort();
    expect(lines[0]).toMatch(
      /^e-mail verification link for mail@example.com: http:\/\/127\.0\.0\.1:\d+\/emulator\/action\?/,
    );
    expect(lines[1]).toMatch(/^password reset link for mail@example.com: http/);
  } finally {
    stop();
  }
});
