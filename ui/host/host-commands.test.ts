import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { HostBridge } from './globals';
import { copyText, notifyCredentialRequest, openExternalLink, saveTextFile } from './index';
import { siteHost } from './site-host.generated';

// The real bridge is defined by the desktop host (see e2e/host); here a
// recording stand-in shows what the UI operations hand to it.
let invoke: ReturnType<typeof vi.fn<HostBridge['invoke']>>;

beforeEach(() => {
  invoke = vi.fn<HostBridge['invoke']>().mockResolvedValue(undefined);
  Object.defineProperty(window, 'hostBridge', { value: { invoke }, configurable: true });
});

afterEach(() => {
  Reflect.deleteProperty(window, 'hostBridge');
});

describe('copyText', () => {
  it('sends writeClipboardText with the text as the only argument', async () => {
    await copyText('123 456');
    expect(invoke).toHaveBeenCalledWith('writeClipboardText', { text: '123 456' });
    expect(Object.keys(invoke.mock.calls[0]?.[1] ?? {})).toEqual(['text']);
  });

  it('asks the host to forget the text only when told after how long', async () => {
    await copyText('654321', { forgetAfterSeconds: 30 });
    await copyText('hunter2', {});
    expect(invoke.mock.calls.map(([, args]) => args)).toEqual([
      { text: '654321', forgetAfterSeconds: 30 },
      { text: 'hunter2' },
    ]);
  });

  it("rejects with the host's text", async () => {
    invoke.mockRejectedValue('the clipboard is held by another program');
    await expect(copyText('x')).rejects.toBe('the clipboard is held by another program');
  });

  it('rejects when the page is not hosted', async () => {
    Reflect.deleteProperty(window, 'hostBridge');
    await expect(copyText('x')).rejects.toThrow('The desktop host is not available.');
  });
});

describe('openExternalLink', () => {
  const privacy = `https://${siteHost}/privacy`;

  it('hands a site link to openUrlInBrowser unchanged', async () => {
    await openExternalLink(`${privacy}?a=1#b`);
    expect(invoke).toHaveBeenCalledWith('openUrlInBrowser', { url: `${privacy}?a=1#b` });
  });

  it.each([
    `http://${siteHost}/privacy`,
    `https://user@${siteHost}/privacy`,
    `https://user:secret@${siteHost}/privacy`,
    `https://:secret@${siteHost}/privacy`,
    'https://example.com/privacy',
    `https://${siteHost}.example.com/privacy`,
    'not a url',
    '/privacy',
  ])('refuses %s without calling the host', async (url) => {
    await expect(openExternalLink(url)).rejects.toThrow('This link cannot be opened.');
    expect(invoke).not.toHaveBeenCalled();
  });

  it("passes a link with an explicit port to the host and rejects with the host's text", async () => {
    const url = `https://${siteHost}:8443/privacy`;
    invoke.mockRejectedValue(`The URL ${url} is not allowed to be opened.`);
    await expect(openExternalLink(url)).rejects.toBe(`The URL ${url} is not allowed to be opened.`);
    expect(invoke).toHaveBeenCalledWith('openUrlInBrowser', { url });
  });
});

describe('saveTextFile', () => {
  it('sends saveTextFile with the suggested name and the text only', async () => {
    invoke.mockResolvedValue('accounts.txt');
    await expect(saveTextFile('accounts.txt', 'otpauth://totp/x')).resolves.toBe('accounts.txt');
    expect(invoke).toHaveBeenCalledWith('saveTextFile', {
      suggestedName: 'accounts.txt',
      text: 'otpauth://totp/x',
    });
    expect(Object.keys(invoke.mock.calls[0]?.[1] ?? {})).toEqual(['suggestedName', 'text']);
  });

  it('resolves with null when the user cancels', async () => {
    invoke.mockResolvedValue(null);
    await expect(saveTextFile('accounts.txt', 'x')).resolves.toBeNull();
  });

  it("rejects with the host's text", async () => {
    invoke.mockRejectedValue('The file could not be saved: Permission denied');
    await expect(saveTextFile('accounts.txt', 'x')).rejects.toBe(
      'The file could not be saved: Permission denied',
    );
  });

  it('rejects when the page is not hosted', async () => {
    Reflect.deleteProperty(window, 'hostBridge');
    await expect(saveTextFile('accounts.txt', 'x')).rejects.toThrow(
      'The desktop host is not available.',
    );
  });
});

describe('notifyCredentialRequest', () => {
  it('sends the member and the account only, and resolves with how the notification ended', async () => {
    invoke.mockResolvedValue('activated');
    await expect(notifyCredentialRequest('ana@example.com', 'GitHub')).resolves.toBe('activated');
    expect(invoke).toHaveBeenCalledWith('notifyCredentialRequest', {
      member: 'ana@example.com',
      account: 'GitHub',
    });
  });

  it('rejects when the page is not hosted', async () => {
    Reflect.deleteProperty(window, 'hostBridge');
    await expect(notifyCredentialRequest('ana@example.com', 'GitHub')).rejects.toThrow(
      'The desktop host is not available.',
    );
  });
});
