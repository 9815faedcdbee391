// The real host under Xvfb, signed in against a real identity emulator and
// vault service. The host's bundle has the local profile's addresses compiled
// in, so both listen there; the test layer runs in a network namespace of its
// own, where those ports are always free, and its files run one at a time.
import { rmSync } from 'node:fs';
import { By, until, type WebDriver, type WebElement } from 'selenium-webdriver';
import { startIdentityEmulator } from '../../scripts/lib/identity-emulator';
import { startVault } from '../../scripts/lib/vault-service';
import { apiOrigin, buildSettings } from '../../ui/service/index';
import { type VaultUser, vaultUsers } from '../support/vault-user';
import { launchDrivenHost, temporaryFolder, type DrivenHost } from './desktop-session';

const portOf = (origin: string) => Number(new URL(origin).port);

export interface SignedInWindow {
  readonly host: DrivenHost;
  readonly driver: WebDriver;
  readonly home: { path: string; remove(): void };
  readonly users: ReturnType<typeof vaultUsers>;
  /** The user signed in in the window. */
  readonly user: VaultUser;
  /** The input or select labelled `label`, by its label element or its own accessible label. */
  field(label: string): Promise<WebElement>;
  stop(): Promise<void>;
}

export interface SignedInWindowOptions {
  /** Added to the host's environment; wins over its temporary XDG_DATA_HOME. */
  readonly env?: NodeJS.ProcessEnv;
  /** Runs on the signed-out window before signing in; must leave it on the sign-in page. */
  readonly beforeSignIn?: (host: DrivenHost) => Promise<void>;
}

export async function openSignedInWindow(
  prefix: string,
  options: SignedInWindowOptions = {},
): Promise<SignedInWindow> {
  const home = temporaryFolder(prefix);
  const stops: (() => Promise<unknown>)[] = [];
  const stop = async () => {
    for (const step of stops.reverse()) await step();
    home.remove();
  };
  try {
    const emulator = await startIdentityEmulator({
      port: portOf(buildSettings.FIREBASE_AUTH_EMULATOR_URL ?? ''),
    });
    stops.push(() => emulator.stop());
    const vault = await startVault({
      emulatorOrigin: emulator.origin,
      port: portOf(apiOrigin(buildSettings)),
      args: ['--token-cache-seconds', '0'],
    });
    stops.push(async () => {
      await vault.stop();
      rmSync(vault.dataDir, { recursive: true, force: true });
    });
    const users = vaultUsers(emulator.origin, vault.origin);
    const user = await users.verified();

    const host = await launchDrivenHost({ XDG_DATA_HOME: home.path, ...options.env });
    stops.push(() => host.stop());
    const { driver } = host;
    await options.beforeSignIn?.(host);
    const field = (label: string) => fieldLabelled(driver, label);
    await (await field('Email address')).sendKeys(user.email);
    await (await field('Password')).sendKeys(user.password);
    await driver.findElement(By.css('form button[type="submit"]')).click();
    await driver.wait(until.elementLocated(By.css('.app-shell')), 20_000);
    return { host, driver, home, users, user, field, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

async function fieldLabelled(driver: WebDriver, label: string): Promise<WebElement> {
  const inputs = await driver.wait(until.elementsLocated(By.css('input, select')), 15_000);
  for (const input of inputs) {
    const name = (await driver.executeScript(
      'const el = arguments[0]; return el.getAttribute("aria-label") ?? el.labels?.[0]?.textContent?.trim() ?? "";',
      input,
    )) as string;
    if (name === label) return input;
  }
  throw new Error(`no field labelled "${label}"`);
}

/** The button inside `scope` whose text is `name`. */
export const buttonNamed = (scope: WebElement | WebDriver, name: string) =>
  scope.findElement(By.xpath(`.//button[normalize-space(.)="${name}"]`));
