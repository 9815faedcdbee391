import { ArrowRight, BookOpen } from 'lucide-preact';

/** The rail's last block: the getting-started guide. */
export function RailHelp({ openHelp }: { openHelp: () => void }) {
  return (
    <button type="button" class="rail-help" onClick={openHelp}>
      <BookOpen size={18} aria-hidden="true" />
      <span>A little help getting started</span>
      <ArrowRight size={16} aria-hidden="true" />
    </button>
  );
}
