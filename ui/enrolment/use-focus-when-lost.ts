import { useLayoutEffect } from 'preact/hooks';

/**
 * When a step replaces the one whose button had the focus, the focus falls
 * to the page behind the dialog; this hands it to `target` of the new step
 * instead. A step that appears while something else holds the focus (the
 * dialog's first drawing) leaves it where it is.
 */
export function useFocusWhenLost(target: () => HTMLElement | null | undefined) {
  useLayoutEffect(() => {
    const active = document.activeElement;
    if (!active || active === document.body) target()?.focus();
    // Only when the step first appears, not on every drawing.
  }, []);
}
