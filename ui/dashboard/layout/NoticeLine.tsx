import { Check } from 'lucide-preact';

export function NoticeLine({ notice }: { notice: string }) {
  if (!notice) return null;
  return (
    <div class="toast" role="status">
      <Check size={16} aria-hidden="true" />
      {notice}
    </div>
  );
}
