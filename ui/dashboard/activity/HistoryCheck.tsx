import { ShieldCheck, TriangleAlert } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';
import { useController } from '../controller-context';

/**
 * Whether the service finds its history as it wrote it: asked when the log
 * opens and again whenever a newer event arrives. Says nothing until it knows.
 */
export function HistoryCheck({ newest }: { readonly newest: string }) {
  const { api } = useController();
  const [intact, setIntact] = useState<boolean | null>(null);
  useEffect(() => {
    let current = true;
    api('/events/verification')
      .then((answer) => {
        const verdict = (answer as { intact?: unknown }).intact;
        if (current) setIntact(typeof verdict === 'boolean' ? verdict : null);
      })
      .catch(() => current && setIntact(null));
    return () => {
      current = false;
    };
  }, [api, newest]);

  if (intact === null) return null;
  return intact ? (
    <p class="history-check" role="status">
      <ShieldCheck size={16} aria-hidden="true" />
      History verified
    </p>
  ) : (
    <p class="history-check broken" role="alert">
      <TriangleAlert size={16} aria-hidden="true" />
      Some of this history was changed outside Mossgate, so it can’t be trusted.
    </p>
  );
}
