/** The request layer's words for a failure that brought no text of its own. */
export const requestFallback = 'Unable to complete this request.';

/**
 * The text to show for a failure: its own message, or the fallback when it has
 * none. The host's bridge rejects with its text alone, not an Error.
 */
export function failureMessage(reason: unknown, fallback = requestFallback): string {
  if (typeof reason === 'string') return reason || fallback;
  const message = (reason as { message?: unknown } | null)?.message;
  return typeof message === 'string' && message ? message : fallback;
}
