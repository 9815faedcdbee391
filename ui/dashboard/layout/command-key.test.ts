import { describe, expect, it } from 'vitest';
import { type PlatformClues, commandKeyName } from './command-key';

const mac = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 Safari/605.1.15';
const iphone = 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) AppleWebKit/605.1.15';
const linux = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)';
const windows = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Edg/131.0';

describe('commandKeyName', () => {
  it.each<[string, PlatformClues, string]>([
    ['client hints on macOS', { userAgentData: { platform: 'macOS' } }, '⌘'],
    ['client hints on Windows', { userAgentData: { platform: 'Windows' } }, 'Ctrl'],
    ['client hints on Linux', { userAgentData: { platform: 'Linux' } }, 'Ctrl'],
    ['navigator.platform on a Mac', { platform: 'MacIntel' }, '⌘'],
    ['navigator.platform under WebKitGTK', { platform: 'Linux x86_64' }, 'Ctrl'],
    ['navigator.platform under WebView2', { platform: 'Win32' }, 'Ctrl'],
    ['only the user agent, Mac', { platform: '', userAgent: mac }, '⌘'],
    ['only the user agent, Linux', { platform: '', userAgent: linux }, 'Ctrl'],
    ['only the user agent, Windows', { userAgent: windows }, 'Ctrl'],
    ['an iPhone “like Mac OS X”', { userAgent: iphone }, 'Ctrl'],
    ['an iPad', { platform: 'iPad' }, 'Ctrl'],
    ['no clue at all', {}, 'Ctrl'],
    // The newest clue wins over a stale platform string.
    [
      'client hints before platform',
      { userAgentData: { platform: 'Linux' }, platform: 'MacIntel' },
      'Ctrl',
    ],
    [
      'empty client hints fall back',
      { userAgentData: { platform: '' }, platform: 'MacIntel' },
      '⌘',
    ],
  ])('%s: %s', (_, clues, name) => {
    expect(commandKeyName(clues)).toBe(name);
  });
});
