import { type AuthenticatorDraft, createAuthenticatorDraft } from '../authenticator-draft';
import type { ImportCredentials } from '../import/import-entry';
import type { ImportRow } from './import-rows';

/** One account of an import request: the add dialog's draft with the login details beside it. */
export type ImportDraft = AuthenticatorDraft & { readonly credentials?: ImportCredentials };

/** Sends one part of an import under its idempotency key; answers how many were added. */
export type SendImportPart = (
  drafts: readonly ImportDraft[],
  source: string,
  idempotencyKey: string,
) => Promise<number>;

// The vault takes at most 100 accounts a request, in a body of at most 64 KiB;
// the byte bound leaves room for the envelope and for escaping.
export const maxPartCount = 100;
export const maxPartBytes = 48 * 1024;
const retryDelaysMs = [1000, 3000];

export function draftOf(row: ImportRow): ImportDraft {
  const draft = createAuthenticatorDraft(row);
  return row.credentials ? { ...draft, credentials: row.credentials } : draft;
}

/** The drafts in order, cut into parts the vault accepts. */
export function splitIntoParts(drafts: readonly ImportDraft[]): ImportDraft[][] {
  const parts: ImportDraft[][] = [];
  let part: ImportDraft[] = [];
  let bytes = 0;
  const encoder = new TextEncoder();
  for (const draft of drafts) {
    const size = encoder.encode(JSON.stringify(draft)).length + 1;
    if (part.length === maxPartCount || (part.length > 0 && bytes + size > maxPartBytes)) {
      parts.push(part);
      part = [];
      bytes = 0;
    }
    part.push(draft);
    bytes += size;
  }
  if (part.length > 0) parts.push(part);
  return parts;
}

export interface SendingHooks {
  readonly send: (drafts: readonly ImportDraft[], idempotencyKey: string) => Promise<number>;
  readonly newKey: () => string;
  readonly wait: (ms: number) => Promise<void>;
  /** Asked before each part: a cancelled import sends nothing more. */
  readonly cancelled: () => boolean;
  readonly onAdded: (added: number) => void;
}

export interface SendingResult {
  readonly added: number;
  readonly cancelled: boolean;
  /** Why sending stopped before the end, when it did. */
  readonly failure?: string;
}

/**
 * Sends the parts one after another. A part whose answer was lost (no answer,
 * or the service busy or failing) is sent again under the same key, which the
 * vault honours by adding nothing twice; a refusal stops the import.
 */
export async function sendParts(
  parts: readonly (readonly ImportDraft[])[],
  hooks: SendingHooks,
): Promise<SendingResult> {
  let added = 0;
  for (const part of parts) {
    if (hooks.cancelled()) return { added, cancelled: true };
    const key = hooks.newKey();
    let attempt = 0;
    for (;;) {
      try {
        added += await hooks.send(part, key);
        break;
      } catch (error) {
        if (hooks.cancelled()) return { added, cancelled: true };
        const delay = retryDelaysMs[attempt];
        attempt += 1;
        if (delay === undefined || !answerWasLost(error)) {
          return { added, cancelled: false, failure: (error as Error).message };
        }
        await hooks.wait(delay);
      }
    }
    hooks.onAdded(added);
  }
  return { added, cancelled: false };
}

/** No status at all is a network failure; 5xx means the service may or may not have acted. */
function answerWasLost(error: unknown): boolean {
  const status = (error as { status?: unknown } | null)?.status;
  return typeof status !== 'number' || status >= 500;
}
