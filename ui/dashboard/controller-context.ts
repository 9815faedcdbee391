import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { DashboardController } from './controller/dashboard-controller';

export const ControllerContext = createContext<DashboardController | null>(null);

/** The dashboard's controller, for views deep in the tree that call its operations. */
export function useController(): DashboardController {
  const controller = useContext(ControllerContext);
  if (!controller) throw new Error('Dashboard views need their controller.');
  return controller;
}
