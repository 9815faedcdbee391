/** What the sign-in panel shows in each of its four modes. */
export type SignInMode = 'verification' | 'reset' | 'registration' | 'sign-in';

export interface ModeText {
  readonly icon: 'envelope' | 'key';
  readonly eyebrow: string;
  readonly heading: string;
  readonly lineClass: 'auth-instructions' | 'auth-description';
  readonly submit: string;
}

export const modeTexts: Readonly<Record<SignInMode, ModeText>> = {
  verification: {
    icon: 'envelope',
    eyebrow: 'ONE MORE STEP',
    heading: 'Check your inbox.',
    lineClass: 'auth-instructions',
    submit: 'I verified my email — continue',
  },
  reset: {
    icon: 'key',
    eyebrow: 'YOUR OWN SECURE SPACE',
    heading: 'Reset password',
    lineClass: 'auth-instructions',
    submit: 'Send reset email',
  },
  registration: {
    icon: 'key',
    eyebrow: 'LET’S GET YOU SETTLED',
    heading: 'Create account',
    lineClass: 'auth-description',
    submit: 'Create account',
  },
  'sign-in': {
    icon: 'key',
    eyebrow: 'YOUR OWN SECURE SPACE',
    heading: 'Sign in to Mossgate.',
    lineClass: 'auth-description',
    submit: 'Sign in',
  },
};

export function modeLine(mode: SignInMode, email: string): string {
  switch (mode) {
    case 'verification':
      return `Verify ${email} using the email link, then continue.`;
    case 'reset':
      return 'Enter your email to receive a reset link.';
    case 'registration':
      return 'Your email, a password, and a little peace of mind.';
    case 'sign-in':
      return 'Your people and your keys are right where you left them.';
  }
}

export function modeOf(pending: boolean, reset: boolean, register: boolean): SignInMode {
  if (pending) return 'verification';
  if (reset) return 'reset';
  return register ? 'registration' : 'sign-in';
}
