import { fireEvent, render, screen } from '@testing-library/preact';
import { describe, expect, it, vi } from 'vitest';
import { makeAppLink } from './AppLink';
import { SignInPage } from './SignInPage';

function renderPage(props: Partial<Parameters<typeof SignInPage>[0]> = {}) {
  return render(
    <SignInPage
      register={false}
      existing={null}
      restoreError=""
      link={makeAppLink}
      onSuccess={vi.fn()}
      onClear={vi.fn()}
      {...props}
    />,
  );
}

describe('modes', () => {
  it.each([
    [
      'sign-in',
      {},
      ['YOUR OWN SECURE SPACE', 'Sign in to Mossgate.', 'Sign in', 'Welcome back.'],
      ['auth-email', 'auth-password'],
    ],
    [
      'registration',
      { register: true },
      ['LET’S GET YOU SETTLED', 'Create account', 'Create account', 'A fresh start.'],
      ['auth-email', 'auth-password', 'auth-confirm'],
    ],
    [
      'verification',
      { existing: { uid: 'u1', email: 'ann@example.com', emailVerified: false } },
      ['ONE MORE STEP', 'Check your inbox.', 'I verified my email — continue', 'Welcome back.'],
      [],
    ],
  ])('%s shows its eyebrow, heading, button and fields', (_, props, texts, fieldIds) => {
    const { container } = renderPage(props);
    const [eyebrow, heading, submit, story] = texts;
    expect(container.querySelector('.site-auth-panel .site-eyebrow')?.textContent).toBe(eyebrow);
    expect(container.querySelector('#auth-title')?.textContent).toBe(heading);
    expect(container.querySelector('.site-button')?.textContent).toBe(submit);
    expect(container.querySelector('.site-auth-story h1')?.textContent).toContain(story);
    expect([...container.querySelectorAll('input')].map((input) => input.id)).toEqual(fieldIds);
  });

  it('names the pending address in the verification instructions, without a notice', () => {
    const { container } = renderPage({
      existing: { uid: 'u1', email: 'ann@example.com', emailVerified: false },
    });
    expect(container.querySelector('.auth-instructions')?.textContent).toBe(
      'Verify ann@example.com using the email link, then continue.',
    );
    expect(container.querySelector('.site-notice')).toBeNull();
  });

  it('goes to reset and back, clearing the messages', () => {
    const { container } = renderPage({ restoreError: 'Cannot reach Firebase.' });
    fireEvent.click(screen.getByText('Forgot password?'));
    expect(container.querySelector('#auth-title')?.textContent).toBe('Reset password');
    expect(container.querySelector('.site-error')).toBeNull();
    fireEvent.click(screen.getByText('Back to sign in'));
    expect(container.querySelector('#auth-title')?.textContent).toBe('Sign in to Mossgate.');
  });
});

describe('registration', () => {
  it('refuses a confirmation that differs only in letter case and sends nothing', async () => {
    const fetchSpy = vi.spyOn(globalThis, 'fetch');
    const { container } = renderPage({ register: true });
    fireEvent.input(screen.getByLabelText('Email address'), { target: { value: 'a@example.com' } });
    fireEvent.input(screen.getByLabelText('Password'), { target: { value: 'secret-one' } });
    fireEvent.input(screen.getByLabelText('Confirm password'), {
      target: { value: 'Secret-one' },
    });
    fireEvent.submit(container.querySelector('form') as HTMLFormElement);
    expect(await screen.findByRole('alert')).toHaveProperty(
      'textContent',
      'Passwords do not match.',
    );
    expect(fetchSpy).not.toHaveBeenCalled();
    // The typed values stay for the user to correct.
    expect(screen.getByLabelText('Email address')).toHaveProperty('value', 'a@example.com');
  });
});

it('shows the start-up error first', () => {
  renderPage({ restoreError: 'Unable to complete this request.' });
  expect(screen.getByRole('alert').textContent).toBe('Unable to complete this request.');
});
