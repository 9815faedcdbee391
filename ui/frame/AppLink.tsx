import type { ComponentChildren } from 'preact';
import { useNavigateTo } from './navigation';

interface AppLinkProps {
  to: string;
  class?: string;
  children: ComponentChildren;
}

/**
 * An in-app route link. A plain primary click navigates inside the UI; a click
 * with a modifier or another button is left to the web view, as a user asking
 * for a new window would expect (the host then refuses to open it elsewhere).
 */
export function AppLink({ to, class: className, children }: AppLinkProps) {
  const navigateTo = useNavigateTo();
  const onClick = (event: MouseEvent) => {
    if (event.button !== 0 || event.metaKey || event.ctrlKey || event.shiftKey || event.altKey) {
      return;
    }
    event.preventDefault();
    navigateTo(to);
  };
  return (
    <a href={`#${to}`} class={className} onClick={onClick}>
      {children}
    </a>
  );
}

/** The `link` maker the sign-in page receives. */
export type LinkMaker = (
  to: string,
  content: ComponentChildren,
  className?: string,
) => preact.JSX.Element;

export const makeAppLink: LinkMaker = (to, content, className) => (
  <AppLink to={to} class={className}>
    {content}
  </AppLink>
);
