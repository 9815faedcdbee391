import { type RefObject } from 'preact';
import { useLayoutEffect } from 'preact/hooks';
import type { DialogValue } from '../controller/dashboard-state';

const focusableSelector = [
  'button:not([disabled])',
  'input:not([disabled])',
  'textarea:not([disabled])',
  'select:not([disabled])',
  '[tabindex="0"]',
].join(', ');

function focusables(box: HTMLElement): HTMLElement[] {
  return [...box.querySelectorAll<HTMLElement>(focusableSelector)];
}

/**
 * Keeps the keyboard inside the open dialog: the first control gets the focus,
 * Tab and Shift+Tab wrap at the ends, and the element that had the focus
 * before gets it back when this dialog value goes. The list is collected at
 * every Tab because bodies enable and disable their controls as they work.
 */
export function useDialogFocus(dialog: DialogValue | null, boxRef: RefObject<HTMLElement>) {
  useLayoutEffect(() => {
    const box = boxRef.current;
    if (!dialog || !box) return;
    const opener = document.activeElement as HTMLElement | null;
    focusables(box)[0]?.focus();

    const wrap = (event: KeyboardEvent) => {
      if (event.key !== 'Tab') return;
      const list = focusables(box);
      const first = list[0];
      const last = list[list.length - 1];
      if (!first || !last) return;
      if (event.shiftKey && document.activeElement === first) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && document.activeElement === last) {
        event.preventDefault();
        first.focus();
      }
    };
    box.addEventListener('keydown', wrap);
    return () => {
      box.removeEventListener('keydown', wrap);
      opener?.focus();
    };
  }, [dialog, boxRef]);
}
