import { ArrowUpRight, Monitor, Smartphone } from 'lucide-preact';
import { ExternalLink } from '../../host';
import { siteLinks } from '../../service';
import { AppearanceCard } from './AppearanceCard';
import { ClearCopiesSwitch, clearCopiesTitle } from './ClearCopiesSwitch';
import { HideCodesSwitch } from './HideCodesSwitch';
import { SettingRow } from './SettingRow';

interface SettingsSectionProps {
  readonly email: string;
  readonly hideCodes: boolean;
  readonly onHideCodes: (hide: boolean) => void;
  readonly switchAccount: () => void;
  readonly signOut: () => void;
  readonly openDeleteAccount: () => void;
  readonly openImport: () => void;
  readonly openExport: () => void;
}

/** The account, where else the vault can be used, and the site's legal pages. */
export function SettingsSection(props: SettingsSectionProps) {
  return (
    <div class="settings-grid">
      <section class="table-card settings-card" aria-labelledby="settings-account">
        <h2 id="settings-account">Account &amp; security</h2>
        <SettingRow title="Email authentication" text={props.email}>
          <button type="button" class="button secondary" onClick={props.switchAccount}>
            Switch account
          </button>
        </SettingRow>
        <SettingRow
          title="Hide verification codes"
          text="Keep codes out of sight while you share your screen."
        >
          <HideCodesSwitch on={props.hideCodes} onChange={props.onHideCodes} />
        </SettingRow>
        <SettingRow
          title={clearCopiesTitle}
          text="Keep codes and passwords from lingering on your clipboard."
        >
          <ClearCopiesSwitch />
        </SettingRow>
        <SettingRow title="Session" text="Sign out when you finish, especially on a shared device.">
          <button type="button" class="button secondary" onClick={props.signOut}>
            Sign out
          </button>
        </SettingRow>
        <SettingRow
          title="Delete account"
          text="Permanently removes your vault, shared access and sign-in."
        >
          <button type="button" class="button danger" onClick={props.openDeleteAccount}>
            Delete account
          </button>
        </SettingRow>
      </section>
      <AppearanceCard />
      <section class="table-card settings-card" aria-labelledby="settings-moving">
        <h2 id="settings-moving">Moving in and out</h2>
        <SettingRow
          title="Import accounts"
          text="Bring accounts from another authenticator or password manager."
        >
          <button type="button" class="button secondary" onClick={props.openImport}>
            Import
          </button>
        </SettingRow>
        <SettingRow
          title="Export your accounts"
          text="Save an encrypted backup or a plain list, or show QR codes for your phone."
        >
          <button type="button" class="button secondary" onClick={props.openExport}>
            Export
          </button>
        </SettingRow>
      </section>
      <section class="table-card settings-card" aria-labelledby="settings-devices">
        <h2 id="settings-devices">Wherever you work</h2>
        <p>One vault, across desktop and mobile.</p>
        <div class="device-row">
          <Monitor size={18} aria-hidden="true" />
          <span>
            Desktop
            <small>Mossgate for your computer</small>
          </span>
        </div>
        <div class="device-row">
          <Smartphone size={18} aria-hidden="true" />
          <span>
            Mobile
            <small>Mossgate for your phone and tablet</small>
          </span>
        </div>
        <p class="muted">Use the same verified account on your other Mossgate devices.</p>
      </section>
      <section class="table-card settings-card" aria-labelledby="settings-privacy">
        <h2 id="settings-privacy">Privacy &amp; terms</h2>
        <p>What Mossgate stores, how it is protected, and where to get help.</p>
        <div class="legal-links">
          {siteLinks.map(({ label, href }) => (
            <ExternalLink key={href} href={href} class="button secondary">
              {label}
              <ArrowUpRight size={14} aria-hidden="true" />
            </ExternalLink>
          ))}
        </div>
      </section>
    </div>
  );
}
