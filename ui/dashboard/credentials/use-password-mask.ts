import { useCallback, useEffect, useState } from 'preact/hooks';

export interface PasswordMask {
  readonly shown: boolean;
  readonly toggle: () => void;
  readonly hide: () => void;
}

/**
 * Whether the password is shown in plain text. It is masked again as soon as
 * the user turns to another window or the window is minimised, so a shown
 * password is never left on screen unattended. The listener on window is not a
 * capturing one: focus moving between the form's own fields must not mask it.
 */
export function usePasswordMask(): PasswordMask {
  const [shown, setShown] = useState(false);
  const hide = useCallback(() => setShown(false), []);
  const toggle = useCallback(() => setShown((value) => !value), []);

  useEffect(() => {
    const onVisibility = () => {
      if (document.visibilityState === 'hidden') hide();
    };
    window.addEventListener('blur', hide);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('blur', hide);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [hide]);

  return { shown, toggle, hide };
}
