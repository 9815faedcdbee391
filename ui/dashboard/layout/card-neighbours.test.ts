import { describe, expect, it } from 'vitest';
import { type CardMove, neighbourIndex } from './card-neighbours';

// Two rows of three and one card alone: the wide layout with seven accounts.
const threeColumns = [0, 0, 0, 230, 230, 230, 460];
// The same seven cards in the narrower two-column layout.
const twoColumns = [0, 0, 230, 230, 460, 460, 690];

describe('neighbourIndex', () => {
  it.each<[string, readonly number[], number, CardMove, number]>([
    ['right within a row', threeColumns, 0, 'next card', 1],
    ['right at a row’s end goes on to the next row', threeColumns, 2, 'next card', 3],
    ['left at a row’s start goes back to the row above', threeColumns, 3, 'previous card', 2],
    ['left from the first card stays', threeColumns, 0, 'previous card', 0],
    ['right from the last card stays', threeColumns, 6, 'next card', 6],
    ['down keeps the column, three wide', threeColumns, 1, 'card below', 4],
    ['up keeps the column, three wide', threeColumns, 5, 'card above', 2],
    ['down keeps the column, two wide', twoColumns, 1, 'card below', 3],
    ['up keeps the column, two wide', twoColumns, 6, 'card above', 4],
    ['down into the short last row', threeColumns, 3, 'card below', 6],
    ['down above a gap of the short last row stays', threeColumns, 4, 'card below', 4],
    ['up from the top row stays', twoColumns, 1, 'card above', 1],
    ['one card alone stays put', [0], 0, 'card below', 0],
    ['a single column moves one at a time', [0, 230, 460], 1, 'card below', 2],
  ])('%s', (_, tops, from, move, to) => {
    expect(neighbourIndex(tops, from, move)).toBe(to);
  });
});
