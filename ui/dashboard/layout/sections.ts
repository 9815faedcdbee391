import { Activity, KeyRound, LayoutGrid, type LucideIcon, Settings, Users } from 'lucide-preact';
import type { SectionName } from '../controller/dashboard-state';

export interface SectionView {
  readonly name: SectionName;
  readonly dockLabel: string;
  readonly Icon: LucideIcon;
  readonly heading: string;
  readonly subtitle: string;
}

/** The five sections in dock order, with what the dock and the page heading show for each. */
export const sectionViews: readonly SectionView[] = [
  {
    name: 'Accounts',
    dockLabel: 'Accounts',
    Icon: LayoutGrid,
    heading: 'Your accounts',
    subtitle: 'Secure codes. Shared access. One less thing to worry about.',
  },
  {
    name: 'Manage credentials',
    dockLabel: 'Credentials',
    Icon: KeyRound,
    heading: 'Manage credentials',
    subtitle: 'Your login details, protected and in your control.',
  },
  {
    name: 'Shared access',
    dockLabel: 'Shared access',
    Icon: Users,
    heading: 'Shared access',
    subtitle: 'The right people. The right accounts. Always in your control.',
  },
  {
    name: 'Activity log',
    dockLabel: 'Activity log',
    Icon: Activity,
    heading: 'Activity log',
    subtitle: 'A clear view of what’s happening in your vault.',
  },
  {
    name: 'Settings',
    dockLabel: 'Settings',
    Icon: Settings,
    heading: 'Settings',
    subtitle: 'Make Mossgate feel like your own.',
  },
];

export function sectionView(name: SectionName): SectionView {
  return sectionViews.find((view) => view.name === name) ?? (sectionViews[0] as SectionView);
}
