import type { ComponentChildren } from 'preact';
import { ArrowUpRight } from 'lucide-preact';
import { BrandLockup } from '../style';
import { AppLink } from './AppLink';

interface SiteFrameProps {
  route: string;
  verified: boolean;
  children: ComponentChildren;
}

/** The frame around the sign-in pages: skip link, header with the brand and one call to action. */
export function SiteFrame({ route, verified, children }: SiteFrameProps) {
  return (
    <div class="site native-auth native-desktop-auth">
      <a class="site-skip" href="#site-main" onClick={skipToContent}>
        Skip to content
      </a>
      <header class="site-header">
        <AppLink to="/" class="site-wordmark">
          <BrandLockup />
        </AppLink>
        <nav aria-label="Main navigation">
          <CallToAction route={route} verified={verified} />
        </nav>
      </header>
      {children}
    </div>
  );
}

function CallToAction({ route, verified }: { route: string; verified: boolean }) {
  if (verified) {
    return (
      <AppLink to="/dashboard" class="site-nav-cta">
        Open your vault <ArrowUpRight size={16} aria-hidden="true" />
      </AppLink>
    );
  }
  return route === '/register' ? (
    <AppLink to="/login" class="site-nav-cta">
      Sign in
    </AppLink>
  ) : (
    <AppLink to="/register" class="site-nav-cta">
      Create account
    </AppLink>
  );
}

/** The fragment holds the route, so the link's own jump would overwrite it. */
function skipToContent(event: MouseEvent) {
  event.preventDefault();
  const main = document.getElementById('site-main');
  main?.scrollIntoView({ behavior: 'smooth' });
  main?.focus({ preventScroll: true });
}
