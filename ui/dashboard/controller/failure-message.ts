/** The request layer's words for a failure that brought no text of its own. */
export const requestFallback = 'Unable to complete this request.';

/** The text to show for a failure: its own message, or the fallback when it has none. */
export function failureMessage(reason: unknown, fallback = requestFallback): string {
  const message = (reason as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message ? message : fallback;
}
