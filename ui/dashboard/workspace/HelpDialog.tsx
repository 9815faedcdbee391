import { Plus } from 'lucide-preact';
import { version } from '../../../package.json';
import { useController } from '../controller-context';
import { Guide } from './Guide';

const steps = [
  [
    'Sign in with your email',
    'Create a Firebase account, verify your email, and sign in with your password.',
  ],
  [
    'Connect an authenticator account',
    'Enable an authenticator app in your service’s security settings. Scan its QR code, import a QR image, or enter the setup key in Mossgate.',
  ],
  [
    'Choose who gets access',
    'Add a colleague’s email to an account. They can view its codes when they sign in to Mossgate.',
  ],
] as const;

/** Getting started in three steps, ending where the first account is added. */
export function HelpDialog() {
  const { openDialog } = useController();
  return (
    <div class="modal-body">
      <p>Set up a shared authenticator in three simple steps.</p>
      <Guide steps={steps} />
      <p class="form-note">
        Supports standard 6-digit, 30-second SHA-1 TOTP codes. Email and SMS codes from other
        platforms are not imported.
      </p>
      <button type="button" class="button primary full" onClick={() => openDialog('add')}>
        <Plus size={16} aria-hidden="true" />
        Add your first account
      </button>
      <p class="form-note">Mossgate {version}</p>
    </div>
  );
}
