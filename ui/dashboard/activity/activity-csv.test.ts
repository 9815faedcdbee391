import { describe, expect, it } from 'vitest';
import { activityCsv, activityFileName, csvField } from './activity-csv';

describe('csvField', () => {
  it.each([
    ['plain text', 'GitHub', 'GitHub'],
    ['a comma', 'Acme, Inc.', '"Acme, Inc."'],
    ['quotes', 'the "main" one', '"the ""main"" one"'],
    ['a line break', 'two\nlines', '"two\nlines"'],
    ['a leading space', ' padded', '" padded"'],
    ['a formula', '=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ['a plus', '+1 555', '"\'+1 555"'],
    ['a minus', '-2+3', '"\'-2+3"'],
    ['an at sign', '@SUM(A1)', '"\'@SUM(A1)"'],
    ['a tab', '\t=1', '"\'\t=1"'],
    ['a sign inside', 'a=b', 'a=b'],
  ])('%s', (_, text, field) => {
    expect(csvField(text)).toBe(field);
  });
});

describe('activityCsv', () => {
  it('writes a header and one row per event, times in UTC', () => {
    const csv = activityCsv([
      {
        id: '1',
        action: 'Copied code ×3',
        account: 'Acme, Inc.',
        actor: 'ana@example.com',
        created: Date.UTC(2026, 2, 5, 9, 5, 7, 12),
      },
    ]);
    expect(csv).toBe(
      'time,actor,action,account\r\n' +
        '2026-03-05T09:05:07.012Z,ana@example.com,Copied code ×3,"Acme, Inc."\r\n',
    );
  });

  it('names the file after the day', () => {
    expect(activityFileName(new Date(Date.UTC(2026, 2, 5, 23)))).toBe(
      'mossgate-activity-2026-03-05.csv',
    );
  });
});
