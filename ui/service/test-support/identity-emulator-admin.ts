// Operator access to the identity emulator for tests: its mail outbox and
// the account changes a test needs that no user could make.
const projectId = 'demo-mossgate';

export interface OutOfBandMail {
  readonly email: string;
  readonly requestType: 'VERIFY_EMAIL' | 'PASSWORD_RESET' | string;
  readonly oobLink: string;
}

export function identityEmulatorAdmin(origin: string) {
  const adminHeaders = { 'Content-Type': 'application/json', Authorization: 'Bearer owner' };
  return {
    async mails(email: string): Promise<OutOfBandMail[]> {
      const response = await fetch(`${origin}/emulator/v1/projects/${projectId}/oobCodes`);
      const { oobCodes } = (await response.json()) as { oobCodes: OutOfBandMail[] };
      return oobCodes.filter((mail) => mail.email === email);
    },
    /** Opens a mailed link the way a person would. */
    async open(mail: OutOfBandMail): Promise<void> {
      const response = await fetch(mail.oobLink);
      if (!response.ok) throw new Error(`opening ${mail.requestType} link: ${response.status}`);
    },
    async update(localId: string, change: Record<string, unknown>): Promise<void> {
      const response = await fetch(
        `${origin}/identitytoolkit.googleapis.com/v1/projects/${projectId}/accounts:update`,
        { method: 'POST', headers: adminHeaders, body: JSON.stringify({ localId, ...change }) },
      );
      if (!response.ok) throw new Error(`accounts:update: ${await response.text()}`);
    },
  };
}

let counter = 0;
/** A fresh address per call, so tests sharing one emulator never collide. */
export function uniqueEmail(prefix = 'user'): string {
  counter += 1;
  return `${prefix}-${Date.now().toString(36)}-${counter}@example.com`;
}
