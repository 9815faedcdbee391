// How Firebase Authentication's REST interface answers, for the stand-ins
// that play it: JSON bodies, its error shape, and reading a request's JSON.
import type { IncomingMessage, ServerResponse } from 'node:http';

export function answer(res: ServerResponse, status: number, body: unknown): void {
  if (res.destroyed || res.writableEnded) return;
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(body));
}

/** The provider's error: `message` opens with its name ("USER_NOT_FOUND"). */
export function refusal(status: number, message: string) {
  return { error: { code: status, message, errors: [{ message, reason: 'invalid' }] } };
}

/** The request's JSON body; an empty object when it is not JSON. */
export async function readJson(req: IncomingMessage): Promise<Record<string, unknown>> {
  let text = '';
  for await (const chunk of req) text += String(chunk);
  try {
    return JSON.parse(text) as Record<string, unknown>;
  } catch {
    return {};
  }
}
