// Watches the identity emulator's outbox (the mails it would send) and hands
// each new verification or password-reset link to a callback, so that a
// person running the local stack can open them.
export interface MailLink {
  email: string;
  requestType: string;
  oobLink: string;
}

const labels: Record<string, string> = {
  VERIFY_EMAIL: 'e-mail verification',
  PASSWORD_RESET: 'password reset',
};

export function describeMailLink(link: MailLink): string {
  return `${labels[link.requestType] ?? link.requestType} link for ${link.email}: ${link.oobLink}`;
}

/** Polls until the returned stop function is called; each link is reported once. */
export function watchMailLinks(
  emulatorOrigin: string,
  projectId: string,
  onLink: (link: MailLink) => void,
  intervalMs = 1000,
): () => void {
  const seen = new Set<string>();
  let stopped = false;
  const poll = async (): Promise<void> => {
    try {
      const response = await fetch(`${emulatorOrigin}/emulator/v1/projects/${projectId}/oobCodes`);
      const body = (await response.json()) as { oobCodes?: MailLink[] };
      for (const link of body.oobCodes ?? []) {
        if (!seen.has(link.oobLink)) {
          seen.add(link.oobLink);
          onLink(link);
        }
      }
    } catch {
      // The emulator is starting or stopping; the next poll tries again.
    }
    if (!stopped) timer = setTimeout(() => void poll(), intervalMs);
  };
  let timer = setTimeout(() => void poll(), 0);
  return () => {
    stopped = true;
    clearTimeout(timer);
  };
}
