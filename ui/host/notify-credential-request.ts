import { invokeHostCommand } from './invoke-host-command';

/** How a desktop notification ended: clicked (the host has raised the window) or closed. */
export type NotificationOutcome = 'activated' | 'dismissed';

/**
 * Shows the desktop notification "{member} asks for the login details of
 * {account}", whose words the host writes itself. Resolves once the person
 * has clicked or closed it; rejects with the host's text when it cannot be shown.
 */
export function notifyCredentialRequest(
  member: string,
  account: string,
): Promise<NotificationOutcome> {
  return invokeHostCommand<NotificationOutcome>('notifyCredentialRequest', { member, account });
}
