import { describe, expect, it } from 'vitest';
import { avatarInitials, firstName, partOfDay } from './greeting';

describe('greeting', () => {
  it.each([
    [0, 'morning'],
    [11, 'morning'],
    [12, 'afternoon'],
    [17, 'afternoon'],
    [18, 'evening'],
    [23, 'evening'],
  ])('calls hour %i the %s', (hour, part) => {
    expect(partOfDay(hour)).toBe(part);
  });

  it.each([
    ['ana_maria.lopez@example.com', 'ana', 'AN'],
    ['jo.smith@example.com', 'jo', 'JO'],
    ['x-ray@example.com', 'x-ray', 'X-'],
  ])('greets %s as %s with the avatar %s', (email, name, initials) => {
    expect(firstName(email)).toBe(name);
    expect(avatarInitials(email)).toBe(initials);
  });
});
