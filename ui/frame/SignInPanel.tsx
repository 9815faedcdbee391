import { ArrowLeft, ArrowRight, KeyRound, Mail, ShieldCheck } from 'lucide-preact';
import { useEffect } from 'preact/hooks';
import { ExternalLink } from '../host';
import { siteLinks } from '../service';
import type { LinkMaker } from './AppLink';
import { formShownMark } from './form-shown-mark';
import { type SignInMode, modeLine, modeTexts } from './sign-in-modes';

export interface SignInPanelProps {
  mode: SignInMode;
  pendingEmail: string;
  busy: boolean;
  error: string;
  notice: string;
  link: LinkMaker;
  onSubmit: (form: HTMLFormElement) => void;
  onForgot: () => void;
  onBack: () => void;
  onResend: () => void;
  onUseAnother: () => void;
}

const [privacyLink, termsLink] = siteLinks;

/** The form column: badge, heading, the mode's fields, messages and the ways to other modes. */
export function SignInPanel(props: SignInPanelProps) {
  const { mode, busy, error, notice } = props;
  const text = modeTexts[mode];
  const Badge = text.icon === 'envelope' ? Mail : KeyRound;
  useEffect(() => {
    performance.mark?.(formShownMark);
  }, []);
  const submit = (event: SubmitEvent) => {
    event.preventDefault();
    props.onSubmit(event.currentTarget as HTMLFormElement);
  };
  return (
    <section class="site-auth-panel" aria-labelledby="auth-title">
      <div class="site-form-icon">
        <Badge size={24} aria-hidden="true" />
      </div>
      <p class="site-eyebrow">{text.eyebrow}</p>
      <h2 id="auth-title">{text.heading}</h2>
      <p class={text.lineClass}>{modeLine(mode, props.pendingEmail)}</p>
      <form class="site-form" onSubmit={submit}>
        {mode !== 'verification' && (
          <>
            <label for="auth-email">Email address</label>
            <input
              id="auth-email"
              name="email"
              type="email"
              autocomplete="email"
              placeholder="alex@company.com"
              required
              disabled={busy}
            />
          </>
        )}
        {(mode === 'sign-in' || mode === 'registration') && (
          <>
            <label for="auth-password">Password</label>
            <input
              id="auth-password"
              name="password"
              type="password"
              autocomplete={mode === 'registration' ? 'new-password' : 'current-password'}
              minLength={6}
              required
              disabled={busy}
            />
          </>
        )}
        {mode === 'registration' && (
          <>
            <p class="site-field-hint">Use at least 6 characters.</p>
            <label for="auth-confirm">Confirm password</label>
            <input
              id="auth-confirm"
              name="confirmPassword"
              type="password"
              autocomplete="new-password"
              minLength={6}
              required
              disabled={busy}
            />
          </>
        )}
        {mode === 'sign-in' && (
          <button type="button" class="site-forgot" onClick={props.onForgot} disabled={busy}>
            Forgot password?
          </button>
        )}
        {error && (
          <p class="site-error" role="alert">
            {error}
          </p>
        )}
        {notice && (
          <p class="site-notice" role="status">
            {notice}
          </p>
        )}
        {mode === 'registration' && termsLink && privacyLink && (
          <p class="site-consent">
            By creating an account you agree to the{' '}
            <ExternalLink href={termsLink.href}>Terms of use</ExternalLink> and{' '}
            <ExternalLink href={privacyLink.href}>Privacy policy</ExternalLink>.
          </p>
        )}
        <button type="submit" class="site-button" disabled={busy}>
          {busy ? 'Please wait…' : text.submit}
          <ArrowRight size={17} aria-hidden="true" />
        </button>
      </form>
      <PanelLinks {...props} />
      <p class="site-form-foot">
        <ShieldCheck size={15} aria-hidden="true" />
        Firebase secures your sign-in. Email verification protects access to your vault.
      </p>
    </section>
  );
}

function PanelLinks({ mode, busy, link, onBack, onResend, onUseAnother }: SignInPanelProps) {
  switch (mode) {
    case 'verification':
      return (
        <div class="site-auth-links">
          <button type="button" onClick={onResend} disabled={busy}>
            Resend verification email
          </button>
          <button type="button" onClick={onUseAnother} disabled={busy}>
            Use another account
          </button>
        </div>
      );
    case 'reset':
      return (
        <button type="button" class="site-back" onClick={onBack}>
          <ArrowLeft size={14} aria-hidden="true" /> Back to sign in
        </button>
      );
    case 'registration':
      return <p class="site-auth-switch">Already have an account? {link('/login', 'Sign in')}</p>;
    case 'sign-in':
      return (
        <p class="site-auth-switch">New to Mossgate? {link('/register', 'Create an account')}</p>
      );
  }
}
