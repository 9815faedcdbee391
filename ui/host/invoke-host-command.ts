import type { HostBridge } from './globals';

/** Sends one native command through the host's bridge, with the same command and arguments. */
export function invokeHostCommand<T = unknown>(
  command: string,
  args?: Record<string, unknown>,
): Promise<T> {
  const bridge: HostBridge | undefined = window.hostBridge;
  if (!bridge) return Promise.reject(new Error('The desktop host is not available.'));
  return bridge.invoke<T>(command, args);
}
