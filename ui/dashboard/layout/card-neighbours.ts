export type CardMove = 'previous card' | 'next card' | 'card above' | 'card below';

/**
 * Where an arrow key goes from the card at `index`, given the top edge of
 * every card in reading order. The grid's column count changes with the
 * window's width, so it is read off the layout: the cards that share the
 * first card's top make up a row. Left and right follow reading order across
 * rows; up and down keep the column. At an edge, or above a gap in a short
 * last row, the focus stays where it is.
 */
export function neighbourIndex(tops: readonly number[], index: number, move: CardMove): number {
  const columns = Math.max(1, tops.filter((top) => top === tops[0]).length);
  const target = {
    'previous card': index - 1,
    'next card': index + 1,
    'card above': index - columns,
    'card below': index + columns,
  }[move];
  return target >= 0 && target < tops.length ? target : index;
}
