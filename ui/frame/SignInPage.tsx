import { useEffect, useRef, useState } from 'preact/hooks';
import { type Session, signOutIdentity } from '../service';
import type { LinkMaker } from './AppLink';
import { SignInPanel } from './SignInPanel';
import { SignInStory } from './SignInStory';
import { modeOf } from './sign-in-modes';
import {
  type Outcome,
  checkVerification,
  register as registerUser,
  requestReset,
  resendVerification,
  sentNotice,
  signIn,
  verifyNotice,
} from './sign-in-operations';

export interface SignInPageProps {
  register: boolean;
  existing: Session | null;
  restoreError: string;
  link: LinkMaker;
  onSuccess: (session: Session) => void;
  onClear: () => void;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/**
 * Sign-in, registration, password reset and e-mail verification. The frame
 * creates it afresh on every route change, so it starts from its initial state
 * each time; outcomes that arrive after it was replaced are dropped.
 */
export function SignInPage({
  register,
  existing,
  restoreError,
  link,
  onSuccess,
  onClear,
}: SignInPageProps) {
  const [pending, setPending] = useState<Session | null>(
    existing && existing.emailVerified !== true ? existing : null,
  );
  const [resetMode, setResetMode] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState(restoreError);
  const [notice, setNotice] = useState('');
  const mounted = useRef(true);
  const running = useRef(false);
  useEffect(
    () => () => {
      mounted.current = false;
    },
    [],
  );

  const mode = modeOf(pending !== null, resetMode, register);

  const complete = (outcome: Outcome) => {
    if ('notice' in outcome) {
      setNotice(outcome.notice);
    } else if (outcome.session.emailVerified === true) {
      onSuccess(outcome.session);
    } else {
      setPending(outcome.session);
      setNotice(outcome.session.verificationSent ? sentNotice : verifyNotice);
    }
  };

  const run = async (operation: () => Promise<Outcome | null>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    setError('');
    setNotice('');
    try {
      const outcome = await operation();
      if (mounted.current && outcome) complete(outcome);
    } catch (failure) {
      if (mounted.current) setError(messageOf(failure));
    } finally {
      running.current = false;
      if (mounted.current) setBusy(false);
    }
  };

  const submit = (form: HTMLFormElement) => {
    // Read before the fields are disabled: disabled fields leave the form data.
    const data = new FormData(form);
    const operations = {
      verification: checkVerification,
      reset: () => requestReset(data),
      registration: () => registerUser(data),
      'sign-in': () => signIn(data),
    };
    void run(operations[mode]);
  };

  const useAnotherAccount = () =>
    run(async () => {
      await signOutIdentity();
      if (mounted.current) {
        setPending(null);
        onClear();
      }
      return null;
    });

  return (
    <main id="site-main" class="site-auth" tabIndex={-1}>
      <SignInStory register={register} />
      <SignInPanel
        mode={mode}
        pendingEmail={pending?.email ?? ''}
        busy={busy}
        error={error}
        notice={notice}
        link={link}
        onSubmit={submit}
        onForgot={() => {
          setResetMode(true);
          setError('');
        }}
        onBack={() => {
          setResetMode(false);
          setError('');
          setNotice('');
        }}
        onResend={() => void run(resendVerification)}
        onUseAnother={() => void useAnotherAccount()}
      />
    </main>
  );
}
