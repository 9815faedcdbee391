/** One authenticator account as the vault service lists it; the setup key is never among its fields. */
export interface VaultAccount {
  readonly id: string;
  readonly name: string;
  readonly login: string;
  readonly category: 'Work' | 'Personal';
  readonly members: readonly string[];
  readonly shared: boolean;
  readonly owner?: string;
  /** Six digits, or null when the account has no current code. */
  readonly code?: string | null;
  /** When `code` stops being valid, in ms since the Unix epoch; 0 without a code. */
  readonly expiresAt?: number;
  /** The code of the window that starts at `expiresAt`; null or absent without a code. */
  readonly nextCode?: string | null;
  readonly hasCredentials: boolean;
  readonly canViewCredentials: boolean;
  readonly credentialsRequested: boolean;
  readonly credentialRequests?: readonly string[];
  readonly credentialMembers?: readonly string[];
  /** On an own account: when each time-limited member's access ends, in ms since the Unix epoch. */
  readonly grantExpiry?: Readonly<Record<string, number>>;
  /** On a shared account: when the signed-in member's access ends; null until revoked. */
  readonly accessEndsAt?: number | null;
}

export interface ActivityEvent {
  readonly id: string;
  readonly action: string;
  readonly account: string;
  readonly actor: string;
  readonly created: number;
  /** How many acts the event stands for: copies of one code within a minute are one event. */
  readonly count?: number;
}

/** Login details stored for an account; the empty set has three empty texts. */
export interface CredentialSet {
  readonly username: string;
  readonly password: string;
  readonly notes: string;
}
