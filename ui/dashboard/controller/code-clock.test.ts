import { describe, expect, it } from 'vitest';
import { currentCode, upcomingCode } from './code-clock';

const end = 1_800_000_030_000;
const codes = { code: '111111', expiresAt: end, nextCode: '222222' };

describe('the code of the moment and the one offered ahead', () => {
  it.each([
    ['well inside the window', end - 20_000, '111111', null],
    ['one millisecond before the last five seconds', end - 5001, '111111', null],
    ['at the start of the last five seconds', end - 5000, '111111', '222222'],
    ['in the last millisecond', end - 1, '111111', '222222'],
    ['at the expiry', end, '222222', null],
    ['in the last millisecond of the next window', end + 29_999, '222222', null],
    ['once the next window has ended too', end + 30_000, null, null],
  ])('%s', (_, now, current, upcoming) => {
    expect(currentCode(codes, now)).toBe(current);
    expect(upcomingCode(codes, now)).toBe(upcoming);
  });

  it.each([
    ['without a next code', { code: '111111', expiresAt: end }],
    ['with a next code but no expiry', { code: null, expiresAt: 0, nextCode: '222222' }],
  ])('has nothing to offer %s', (_, fields) => {
    expect(upcomingCode(fields, end - 1000)).toBeNull();
    expect(currentCode(fields, end + 1000)).toBeNull();
  });
});
