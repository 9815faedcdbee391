// The page globals that the desktop host defines, read-only, before any script
// of the page runs (top frame of the application origin only).

/** The command bridge to the desktop host. */
export interface HostBridge {
  /**
   * Sends one native command. Resolves with the command's result; rejects with
   * a text (not an Error) naming the refused command or URL, or the failure.
   */
  invoke<T = unknown>(
    command: string,
    args?: Record<string, unknown>,
    options?: unknown,
  ): Promise<T>;
}

declare global {
  interface Window {
    /** True when the page runs inside the desktop host. */
    readonly isHosted?: boolean;
    readonly hostBridge?: HostBridge;
  }
}
