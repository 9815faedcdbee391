// A member asks for an account's login details while the owner's real desktop
// window is in the background: the 30-second reload brings the request and the
// host shows one desktop notification, through the notification daemon of a
// session bus that this file starts. Clicking it brings the window up on
// Shared access.
import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { notificationDaemonBinary, temporaryFolder, windowControls } from './desktop-session';
import { openSignedInWindow, type SignedInWindow } from './signed-in-window';

interface Notified {
  readonly id: number;
  readonly appName: string;
  readonly summary: string;
  readonly body: string;
  readonly actions: string[];
  readonly desktopEntry: string | null;
}

/** A session bus of its own, which activates nothing: only the daemon below answers on it. */
function busConfig(socket: string): string {
  return `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=${socket}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow own="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
`;
}

/** Resolves with the first line `child` prints. */
function firstLine(child: ChildProcess, what: string): Promise<string> {
  return new Promise((resolve, reject) => {
    let text = '';
    child.stdout?.on('data', (chunk: Buffer) => {
      text += chunk.toString();
      const end = text.indexOf('\n');
      if (end >= 0) resolve(text.slice(0, end));
    });
    child.once('exit', (status) => reject(new Error(`${what} exited with status ${status}`)));
  });
}

async function stopProcess(child: ChildProcess | undefined): Promise<void> {
  if (!child || child.exitCode !== null || child.signalCode !== null) return;
  const ended = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGTERM');
  await ended;
}

const busFolder = temporaryFolder('mossgate-session-bus-');
let bus: ChildProcess | undefined;
let daemon: ChildProcess | undefined;
const notified: Notified[] = [];
let desktop: SignedInWindow;
let controls: ReturnType<typeof windowControls>;
let accountId = '';

beforeAll(async () => {
  const config = join(busFolder.path, 'session.conf');
  writeFileSync(config, busConfig(join(busFolder.path, 'bus')));
  bus = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = (await firstLine(bus, 'dbus-daemon')).trim();
  daemon = spawn(notificationDaemonBinary, [], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: address },
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  const ready = firstLine(daemon, 'the notification daemon');
  let printed = '';
  daemon.stdout?.on('data', (chunk: Buffer) => {
    printed += chunk.toString();
    const lines = printed.split('\n');
    printed = lines.pop() ?? '';
    for (const line of lines) if (line.startsWith('{')) notified.push(JSON.parse(line) as Notified);
  });
  expect(await ready).toBe('ready');

  desktop = await openSignedInWindow('mossgate-request-notice-', {
    env: { DBUS_SESSION_BUS_ADDRESS: address },
  });
  const { driver, users, user } = desktop;
  await users.addAccount(user, 'GitHub', 'JBSWY3DPEHPK3PXP');
  accountId = (await users.accounts(user))[0]?.id ?? '';
  await driver.executeScript('window.dispatchEvent(new Event("focus"))');
  await driver.wait(async () => (await driver.findElements(By.css('.account-card'))).length === 1);
  controls = windowControls(desktop.host.display.display);
}, 60_000);

afterAll(async () => {
  controls?.close();
  await desktop?.stop();
  await stopProcess(daemon);
  await stopProcess(bus);
  busFolder.remove();
});

const windowFocused = () =>
  desktop.driver.executeScript('return document.hasFocus()') as Promise<boolean>;
const currentSection = async () =>
  (
    await desktop.driver.findElement(By.css('.dashboard-dock [aria-current="page"]')).getText()
  ).trim();

describe('a credential request while the window is in the background', () => {
  it('notifies the owner once, in the words of the request', async () => {
    const { driver, users } = desktop;
    const member = await users.verified();
    await users.send(desktop.user, 'POST', `/accounts/${accountId}/grants`, {
      email: member.email,
      access: 'tokens',
    });
    controls.focusElsewhere();
    await expect.poll(windowFocused).toBe(false);
    await users.send(member, 'POST', `/accounts/${accountId}/credential-requests`);

    // The next 30-second reload brings the request.
    await expect.poll(() => notified.length, { timeout: 40_000, interval: 500 }).toBe(1);
    expect(notified[0]).toMatchObject({
      appName: 'Mossgate',
      summary: `${member.email} asks for the login details of GitHub`,
      body: 'Approve or decline it in Shared access.',
      desktopEntry: 'com.quillmarsh.mossgate',
    });
    expect(notified[0]?.actions).toContain('default');

    // Another reload in the background brings the same request: nothing new.
    await driver.executeScript('window.dispatchEvent(new Event("focus"))');
    await driver.wait(
      async () => (await driver.findElements(By.css('.request-count'))).length === 1,
      10_000,
    );
    await driver.sleep(2000);
    expect(notified).toHaveLength(1);
    expect(await currentSection()).toBe('Accounts');
  }, 70_000);

  it('brings the window up on Shared access when the notification is clicked', async () => {
    const id = notified[0]?.id;
    daemon?.stdin?.write(`activate ${id}\n`);
    await expect.poll(currentSection, { timeout: 10_000 }).toMatch(/^Shared access/);
    await expect.poll(windowFocused, { timeout: 10_000 }).toBe(true);
    // Without a window manager the host gives its window the X input focus itself.
    const xdotool = (...args: string[]) =>
      execFileSync('xdotool', args, {
        env: { ...process.env, DISPLAY: desktop.host.display.display },
      })
        .toString()
        .trim();
    expect(xdotool('getwindowfocus')).toBe(
      xdotool('search', '--onlyvisible', '--class', 'com.quillmarsh.mossgate').split('\n')[0],
    );
    expect(notified).toHaveLength(1);
  });
});
