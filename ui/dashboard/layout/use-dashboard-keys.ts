import { useEffect } from 'preact/hooks';
import { visibleAccounts } from '../accounts/visible-accounts';
import type { DashboardController } from '../controller/dashboard-controller';
import { type CardMove, neighbourIndex } from './card-neighbours';
import { type FocusPlace, shortcutFor } from './shortcut-keys';

const searchFields = '[aria-label="Search accounts"], [aria-label="Search credentials"]';
// Inputs of these types take no typing, so "/" and "?" on them are still shortcuts.
const untypedInputs = new Set([
  'button',
  'checkbox',
  'color',
  'file',
  'image',
  'radio',
  'range',
  'reset',
  'submit',
]);

/** Where a key was pressed, as the shortcut rules tell places apart. */
function focusPlace(target: EventTarget | null): FocusPlace {
  if (!(target instanceof HTMLElement)) return 'elsewhere';
  if (target.matches('[aria-label="Search accounts"]')) return 'accounts search';
  if (target.matches('[aria-label="Search credentials"]')) return 'credentials search';
  if (target.isContentEditable || target.matches('textarea, select')) return 'field';
  if (target instanceof HTMLInputElement && !untypedInputs.has(target.type)) return 'field';
  return target.matches('.account-card') ? 'card' : 'elsewhere';
}

/** Empties a search field the way its own clear button would, so its section hears of it. */
function clearSearch(field: HTMLInputElement) {
  if (field.value === '') return;
  field.value = '';
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

function moveFocus(card: HTMLElement, move: CardMove) {
  const cards = [...(card.parentElement?.children ?? [])].filter(
    (tile): tile is HTMLElement => tile instanceof HTMLElement && tile.matches('.account-card'),
  );
  // Layout positions, not drawn ones: the cards' entry slide moves each one a little for a while.
  const to = neighbourIndex(
    cards.map((tile) => tile.offsetTop),
    cards.indexOf(card),
    move,
  );
  cards[to]?.focus();
}

/** Text selected inside `element`, such as a code picked out with the mouse. */
function selectsTextIn(element: EventTarget | null): boolean {
  const selection = document.getSelection();
  return (
    element instanceof Node &&
    !!selection &&
    !selection.isCollapsed &&
    element.contains(selection.anchorNode)
  );
}

/**
 * The dashboard's keys on the whole document (the rules are `shortcutFor`'s).
 * Copies go through the controller's `copyCode`, exactly as the card's copy
 * button does, with the account as the latest reload brought it.
 */
export function useDashboardKeys(controller: DashboardController) {
  useEffect(() => {
    const copy = (id: string | undefined) => {
      const account = controller.state.get().accounts.find((listed) => listed.id === id);
      if (account) void controller.copyCode(account);
    };
    const onKey = (event: KeyboardEvent) => {
      const { dialog, accounts, tab, search } = controller.state.get();
      const target = event.target as HTMLElement;
      const shortcut = shortcutFor(event, {
        place: focusPlace(event.target),
        dialogOpen: dialog !== null,
        textSelected: selectsTextIn(target),
      });
      if (!shortcut) return;
      event.preventDefault();
      switch (shortcut) {
        case 'focus search':
          document.querySelector<HTMLElement>(searchFields)?.focus();
          break;
        case 'close dialog':
          controller.closeDialog();
          break;
        case 'clear search':
          clearSearch(target as HTMLInputElement);
          break;
        case 'copy first code':
          copy(visibleAccounts(accounts, tab, search)[0]?.id);
          break;
        case 'copy card code':
          copy(target.dataset.accountId);
          break;
        case 'show shortcuts':
          controller.openDialog('shortcuts');
          break;
        default:
          moveFocus(target, shortcut);
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [controller]);
}
