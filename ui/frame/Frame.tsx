import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { Dashboard } from '../dashboard';
import { type Session, callVaultService, isSessionLoss, requireSession } from '../service';
import { makeAppLink } from './AppLink';
import { NavigationContext } from './navigation';
import { isKnownRoute, normalizeRoute, readRoute, redirectFor, routeTitles } from './routes';
import { SignInPage } from './SignInPage';
import { SiteFrame } from './SiteFrame';
import { StartupScreen } from './StartupScreen';

const isVerified = (session: Session | null) => session?.emailVerified === true;

/**
 * The root of the UI: owns the route, the restored session and the start-up
 * restore, and decides whether the start-up screen, the sign-in pages or the
 * dashboard fill the window.
 */
export function Frame() {
  const [route, setRoute] = useState(readRoute);
  const [session, setSession] = useState<Session | null>(null);
  const [loading, setLoading] = useState(true);
  const [restoreError, setRestoreError] = useState('');
  const sessionRef = useRef(session);
  sessionRef.current = session;

  const navigateTo = useCallback((target: string, replace = false) => {
    const next = normalizeRoute(target, isVerified(sessionRef.current));
    if (replace) history.replaceState(history.state, '', `#${next}`);
    else history.pushState(null, '', `#${next}`);
    setRoute(next);
    window.scrollTo(0, 0);
  }, []);

  useEffect(() => {
    let mounted = true;
    void restoreSession().then(({ restored, error }) => {
      if (!mounted) return;
      if (restored) setSession(restored);
      setRestoreError(error);
      setLoading(false);
    });
    return () => {
      mounted = false;
    };
  }, []);

  useEffect(() => {
    const follow = () => setRoute(readRoute());
    window.addEventListener('hashchange', follow);
    window.addEventListener('popstate', follow);
    // The fragment may have changed between the first render and this effect.
    follow();
    return () => {
      window.removeEventListener('hashchange', follow);
      window.removeEventListener('popstate', follow);
    };
  }, []);

  useEffect(() => {
    const title = routeTitles[route];
    if (title) document.title = title;
  }, [route]);

  useEffect(() => {
    if (loading) return;
    const target = redirectFor(route, session);
    if (target) navigateTo(target, true);
  }, [route, session, loading, navigateTo]);

  const onSuccess = useCallback(
    (verified: Session) => {
      sessionRef.current = verified;
      setSession(verified);
      setRestoreError('');
      navigateTo('/dashboard', true);
    },
    [navigateTo],
  );
  const onClear = useCallback(() => setSession(null), []);
  const onExit = useCallback(() => {
    sessionRef.current = null;
    setSession(null);
    navigateTo('/login', true);
  }, [navigateTo]);

  return (
    <NavigationContext.Provider value={navigateTo}>
      {loading || route === '/' || !isKnownRoute(route) ? (
        <StartupScreen />
      ) : route === '/dashboard' && session && isVerified(session) ? (
        <Dashboard initialSession={session} onExit={onExit} />
      ) : (
        <SiteFrame route={route} verified={isVerified(session)}>
          <SignInPage
            key={route}
            register={route === '/register'}
            existing={session}
            restoreError={restoreError}
            link={makeAppLink}
            onSuccess={onSuccess}
            onClear={onClear}
          />
        </SiteFrame>
      )}
    </NavigationContext.Provider>
  );
}

/** Start-up: the identity session without a reload, then the vault service's profile. */
async function restoreSession(): Promise<{ restored: Session | null; error: string }> {
  try {
    const session = await requireSession(false);
    const profile = await callVaultService<Record<string, unknown>>('/auth/me', {}, session);
    return { restored: { ...session, ...profile }, error: '' };
  } catch (failure) {
    // No user, or a refused token: simply signed out.
    if (isSessionLoss(failure)) return { restored: null, error: '' };
    return { restored: null, error: failure instanceof Error ? failure.message : String(failure) };
  }
}
