import { ExternalLink } from '../../host';
import { siteLinks } from '../../service';
import { Guide } from './Guide';

const steps = [
  ['Your keys stay private', 'Shared members receive codes, never the setup key.'],
  ['Access stays in your hands', 'Owners can grant and revoke access per account.'],
  [
    'Firebase manages your sign-in',
    'Firebase verifies your identity. Email verification is required before opening the vault.',
  ],
] as const;

const privacyPolicy = siteLinks.find((link) => link.label === 'Privacy policy');

/** How the vault protects keys and access. */
export function SecurityDialog() {
  return (
    <div class="modal-body">
      <p>
        Authenticator keys are encrypted with AES-256-GCM on the server. Each code request checks
        the signed-in person’s access.
      </p>
      <Guide steps={steps} />
      <p class="form-note">
        Firebase handles sign-in and verification emails. Mossgate stores your email address and
        your encrypted authenticator keys — see the{' '}
        {privacyPolicy ? (
          <ExternalLink href={privacyPolicy.href}>privacy policy</ExternalLink>
        ) : (
          'privacy policy'
        )}
        .
      </p>
    </div>
  );
}
