import { ArrowUpRight } from 'lucide-preact';

interface RailHeadingProps {
  /** The heading's id, which its block is labelled by. */
  readonly id: string;
  readonly title: string;
  /** The accessible name of the arrow that leads to the block's section. */
  readonly linkLabel: string;
  readonly onLink: () => void;
}

/** A rail block's heading row: its title and an arrow to the section it sums up. */
export function RailHeading({ id, title, linkLabel, onLink }: RailHeadingProps) {
  return (
    <div class="rail-heading">
      <h2 id={id}>{title}</h2>
      <button type="button" class="icon-button" aria-label={linkLabel} onClick={onLink}>
        <ArrowUpRight size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
