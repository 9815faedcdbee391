import { Plus } from 'lucide-preact';
import type { SectionName } from '../controller/dashboard-state';
import { sectionView } from './sections';

interface PageHeadingProps {
  section: SectionName;
  onAdd: () => void;
}

export function PageHeading({ section, onAdd }: PageHeadingProps) {
  const { heading, subtitle } = sectionView(section);
  return (
    <div class="page-heading">
      <div>
        <p class="eyebrow">YOUR DIGITAL KEYS, IN ONE PLACE</p>
        <h1>{heading}</h1>
        <p class="page-subtitle">{subtitle}</p>
      </div>
      {section === 'Accounts' && (
        <button type="button" class="button primary" onClick={onAdd}>
          <Plus size={16} aria-hidden="true" />
          Add account
        </button>
      )}
    </div>
  );
}
