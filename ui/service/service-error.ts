/**
 * The one error shape of the request layer: a message phrased for the user,
 * the HTTP status, and the vault service's error code when it sent one.
 */
export class ServiceError extends Error {
  readonly status: number;
  readonly code: string | undefined;

  constructor(message: string, status: number, code?: string) {
    super(message);
    this.name = 'ServiceError';
    this.status = status;
    this.code = code;
  }
}

/** Raised wherever a signed-in user is needed and none is there; 401 means "sign in again" everywhere. */
export function signInAgainError(): ServiceError {
  return new ServiceError('Sign in again to continue.', 401);
}

/** Whether an error means that the session is gone (a refused token or no user). */
export function isSessionLoss(error: unknown): boolean {
  return (error as { status?: unknown } | null)?.status === 401;
}
