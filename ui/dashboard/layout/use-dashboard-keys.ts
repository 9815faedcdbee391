import { useEffect } from 'preact/hooks';

const searchFields = '[aria-label="Search accounts"], [aria-label="Search credentials"]';

/**
 * The dashboard's keys on the whole document: Control or Meta with "k" goes to
 * the shown search field, Escape closes whatever dialog is open. "K" (Shift or
 * Caps Lock) is deliberately not the shortcut.
 */
export function useDashboardKeys(closeDialog: () => void) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key === 'k') {
        event.preventDefault();
        document.querySelector<HTMLElement>(searchFields)?.focus();
      } else if (event.key === 'Escape') {
        closeDialog();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [closeDialog]);
}
