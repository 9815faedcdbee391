import type { CardMove } from './card-neighbours';

/** The parts of a key press the shortcuts look at. */
export interface KeyPress {
  readonly key: string;
  readonly ctrlKey: boolean;
  readonly metaKey: boolean;
  readonly altKey: boolean;
  readonly isComposing: boolean;
}

/** What the key was pressed on. Both search fields are also fields that take typing. */
export type FocusPlace = 'accounts search' | 'credentials search' | 'field' | 'card' | 'elsewhere';

export interface KeyContext {
  readonly place: FocusPlace;
  readonly dialogOpen: boolean;
  /** Text is selected in the focused element, which Control+C then copies as usual. */
  readonly textSelected: boolean;
}

export type Shortcut =
  | 'focus search'
  | 'close dialog'
  | 'clear search'
  | 'copy first code'
  | 'copy card code'
  | 'show shortcuts'
  | CardMove;

const cardMoves: ReadonlyMap<string, CardMove> = new Map<string, CardMove>([
  ['ArrowLeft', 'previous card'],
  ['ArrowRight', 'next card'],
  ['ArrowUp', 'card above'],
  ['ArrowDown', 'card below'],
]);

const typingPlaces: ReadonlySet<FocusPlace> = new Set<FocusPlace>([
  'accounts search',
  'credentials search',
  'field',
]);

/**
 * The dashboard's shortcut for a key press, or none. Control or Meta with "k"
 * and Escape act wherever the focus is, as they always have; "K" (Shift or
 * Caps Lock) is not the shortcut, so Control+Shift+K stays the browser's.
 * Keys on the focused element act on it: Enter and Escape in a search field,
 * Enter, Control+C and the arrows on a card, though Control+C leaves a text
 * selection to the browser. "/" and "?" are typed like any character in a
 * field, and wait while a dialog is open, which keeps the focus. A key that
 * an input method is still composing with belongs to it.
 */
export function shortcutFor(press: KeyPress, context: KeyContext): Shortcut | undefined {
  const { place, dialogOpen, textSelected } = context;
  const command = press.ctrlKey || press.metaKey;
  if (command && press.key === 'k') return 'focus search';
  if (press.key === 'Escape') {
    if (dialogOpen) return 'close dialog';
    return place === 'accounts search' || place === 'credentials search'
      ? 'clear search'
      : undefined;
  }
  if (press.isComposing || press.altKey) return undefined;
  if (command) {
    return place === 'card' && press.key === 'c' && !textSelected ? 'copy card code' : undefined;
  }
  if (place === 'card' && press.key === 'Enter') return 'copy card code';
  const move = place === 'card' ? cardMoves.get(press.key) : undefined;
  if (move) return move;
  if (place === 'accounts search' && press.key === 'Enter') return 'copy first code';
  if (dialogOpen || typingPlaces.has(place)) return undefined;
  if (press.key === '/') return 'focus search';
  if (press.key === '?') return 'show shortcuts';
  return undefined;
}
