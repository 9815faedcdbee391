import type { ComponentChildren } from 'preact';
import { openExternalLink } from './open-external-link';

interface ExternalLinkProps {
  href: string;
  class?: string;
  children: ComponentChildren;
}

/**
 * A link to one of the product web site's pages. The click is taken over and
 * handed to the default browser through the host; a refusal is not the user's
 * problem to read about, so it is ignored.
 */
export function ExternalLink({ href, class: className, children }: ExternalLinkProps) {
  const onClick = (event: MouseEvent) => {
    event.preventDefault();
    openExternalLink(href).catch(() => undefined);
  };
  return (
    <a href={href} class={className} target="_blank" rel="noopener noreferrer" onClick={onClick}>
      {children}
    </a>
  );
}
