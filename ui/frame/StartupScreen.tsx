import { BrandLockup } from '../style';

export function StartupScreen() {
  return (
    <div class="site-loading" role="status" aria-label="Opening Mossgate">
      <div class="site-wordmark">
        <BrandLockup />
      </div>
      <p class="site-loading-line">Your access, together.</p>
      <small class="site-loading-note">Opening your secure space…</small>
    </div>
  );
}
