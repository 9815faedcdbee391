/** "morning" before noon, "afternoon" before six, "evening" after, by the local hour. */
export function partOfDay(hour: number): 'morning' | 'afternoon' | 'evening' {
  if (hour < 12) return 'morning';
  if (hour < 18) return 'afternoon';
  return 'evening';
}

/** The e-mail's local part up to its first "." or "_", kept in lower case as typed. */
export function firstName(email: string): string {
  return (email.split('@')[0] ?? '').split(/[._]/)[0] ?? '';
}

export function avatarInitials(email: string): string {
  return email.slice(0, 2).toUpperCase();
}
