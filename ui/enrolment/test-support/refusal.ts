/**
 * The message of the plain Error that `run` throws, or undefined when it
 * returns. Anything else thrown is passed on, so a test sees it as a failure.
 */
export function refusalOf(run: () => unknown): string | undefined {
  try {
    run();
    return undefined;
  } catch (error) {
    if (error instanceof Error && error.constructor === Error) return error.message;
    throw error;
  }
}

/**
 * The message of the plain Error the promise rejects with, or undefined when
 * it resolves. Anything else it rejects with is passed on.
 */
export async function refusalOfPromise(promise: Promise<unknown>): Promise<string | undefined> {
  try {
    await promise;
    return undefined;
  } catch (error) {
    if (error instanceof Error && error.constructor === Error) return error.message;
    throw error;
  }
}
