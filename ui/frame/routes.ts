/** The routes of the UI, kept in the location's fragment so the start page's path never changes. */
export const routeTitles: Readonly<Record<string, string>> = {
  '/': 'Mossgate — A little peace of mind.',
  '/login': 'Sign in — Mossgate',
  '/register': 'Create account — Mossgate',
  '/dashboard': 'Your vault — Mossgate',
};

export function isKnownRoute(route: string): boolean {
  return Object.hasOwn(routeTitles, route);
}

/** The route in the location's fragment; an empty fragment reads as "/". */
export function readRoute(): string {
  return window.location.hash.replace(/^#/, '') || '/';
}

/** Sends "/" to where the user belongs, and keeps a verified user off the sign-in forms. */
export function normalizeRoute(route: string, verified: boolean): string {
  if (route === '/') return verified ? '/dashboard' : '/login';
  if (verified && (route === '/login' || route === '/register')) return '/dashboard';
  return route;
}

/**
 * Where the frame must send the user now, or nothing. A route the UI does not
 * know is treated like "/": otherwise a typed or stale fragment would leave the
 * window blank with no way back.
 */
export function redirectFor(
  route: string,
  session: { emailVerified?: unknown } | null,
): string | null {
  const verified = session?.emailVerified === true;
  if (!isKnownRoute(route) || normalizeRoute(route, verified) !== route) {
    return verified ? '/dashboard' : '/login';
  }
  if (route === '/dashboard' && !session) return '/login';
  return null;
}
