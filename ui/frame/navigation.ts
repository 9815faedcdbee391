import { createContext } from 'preact';
import { useContext } from 'preact/hooks';

/** `navigateTo` of the frame: normalises the route, writes it to the fragment and scrolls to the top. */
export type NavigateTo = (route: string, replace?: boolean) => void;

export const NavigationContext = createContext<NavigateTo>(() => undefined);

export function useNavigateTo(): NavigateTo {
  return useContext(NavigationContext);
}
