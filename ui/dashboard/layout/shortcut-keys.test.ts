import { describe, expect, it } from 'vitest';
import { type FocusPlace, type KeyPress, type Shortcut, shortcutFor } from './shortcut-keys';

const press = (key: string, held: Partial<KeyPress> = {}): KeyPress => ({
  key,
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  isComposing: false,
  ...held,
});
const ctrl = { ctrlKey: true };
const meta = { metaKey: true };

type Case = [
  what: string,
  press: KeyPress,
  place: FocusPlace,
  extra: { dialogOpen?: boolean; textSelected?: boolean },
  effect: Shortcut | undefined,
];

describe('shortcutFor', () => {
  it.each<Case>([
    // Control or Meta with "k": everywhere, also from a field or behind a dialog.
    ['Ctrl+k on the page', press('k', ctrl), 'elsewhere', {}, 'focus search'],
    ['Meta+k in a field', press('k', meta), 'field', {}, 'focus search'],
    ['Ctrl+k behind a dialog', press('k', ctrl), 'elsewhere', { dialogOpen: true }, 'focus search'],
    ['Ctrl+Shift+K', press('K', { ctrlKey: true }), 'elsewhere', {}, undefined],
    ['k alone', press('k'), 'elsewhere', {}, undefined],
    // "/" goes to the search, but is typed in fields and waits for a dialog.
    ['/ on the page', press('/'), 'elsewhere', {}, 'focus search'],
    ['/ on a card', press('/'), 'card', {}, 'focus search'],
    ['/ in a field', press('/'), 'field', {}, undefined],
    ['/ in the search', press('/'), 'accounts search', {}, undefined],
    ['/ with a dialog open', press('/'), 'elsewhere', { dialogOpen: true }, undefined],
    ['Ctrl+/', press('/', ctrl), 'elsewhere', {}, undefined],
    // "?" shows the shortcuts, under the same rules.
    ['? on the page', press('?'), 'elsewhere', {}, 'show shortcuts'],
    ['? on a card', press('?'), 'card', {}, 'show shortcuts'],
    ['? in a field', press('?'), 'field', {}, undefined],
    ['? in the credentials search', press('?'), 'credentials search', {}, undefined],
    ['? with a dialog open', press('?'), 'elsewhere', { dialogOpen: true }, undefined],
    ['Alt+?', press('?', { altKey: true }), 'elsewhere', {}, undefined],
    // Escape: the dialog first, else the search it was pressed in.
    ['Escape with a dialog', press('Escape'), 'elsewhere', { dialogOpen: true }, 'close dialog'],
    [
      'Escape in the search behind a dialog',
      press('Escape'),
      'accounts search',
      { dialogOpen: true },
      'close dialog',
    ],
    ['Escape in the accounts search', press('Escape'), 'accounts search', {}, 'clear search'],
    ['Escape in the credentials search', press('Escape'), 'credentials search', {}, 'clear search'],
    ['Escape in another field', press('Escape'), 'field', {}, undefined],
    ['Escape on the page', press('Escape'), 'elsewhere', {}, undefined],
    // Enter in the accounts search copies the first code; not in the other search.
    ['Enter in the accounts search', press('Enter'), 'accounts search', {}, 'copy first code'],
    ['Enter in the credentials search', press('Enter'), 'credentials search', {}, undefined],
    ['Enter in a field', press('Enter'), 'field', {}, undefined],
    [
      'Enter while an input method composes',
      press('Enter', { isComposing: true }),
      'accounts search',
      {},
      undefined,
    ],
    ['Ctrl+Enter in the search', press('Enter', ctrl), 'accounts search', {}, undefined],
    // A focused card: Enter or Control/Meta+C copy, arrows move.
    ['Enter on a card', press('Enter'), 'card', {}, 'copy card code'],
    ['Ctrl+c on a card', press('c', ctrl), 'card', {}, 'copy card code'],
    ['Meta+c on a card', press('c', meta), 'card', {}, 'copy card code'],
    ['Ctrl+c over selected text', press('c', ctrl), 'card', { textSelected: true }, undefined],
    ['Ctrl+c elsewhere', press('c', ctrl), 'elsewhere', {}, undefined],
    ['Ctrl+Alt+c on a card', press('c', { ctrlKey: true, altKey: true }), 'card', {}, undefined],
    ['c alone on a card', press('c'), 'card', {}, undefined],
    ['Enter on the page', press('Enter'), 'elsewhere', {}, undefined],
    ['ArrowLeft on a card', press('ArrowLeft'), 'card', {}, 'previous card'],
    ['ArrowRight on a card', press('ArrowRight'), 'card', {}, 'next card'],
    ['ArrowUp on a card', press('ArrowUp'), 'card', {}, 'card above'],
    ['ArrowDown on a card', press('ArrowDown'), 'card', {}, 'card below'],
    ['ArrowDown on the page', press('ArrowDown'), 'elsewhere', {}, undefined],
    ['ArrowDown in a field', press('ArrowDown'), 'field', {}, undefined],
    ['Ctrl+ArrowRight on a card', press('ArrowRight', ctrl), 'card', {}, undefined],
    ['Tab on a card', press('Tab'), 'card', {}, undefined],
  ])('%s', (_, key, place, extra, effect) => {
    const context = { place, dialogOpen: false, textSelected: false, ...extra };
    expect(shortcutFor(key, context)).toBe(effect);
  });
});
