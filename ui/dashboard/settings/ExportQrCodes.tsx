import { ArrowLeft, ArrowRight, EyeOff } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';
import { type BackupAccount, otpauthLink } from '../../enrolment';
import { lazyModule } from '../../host';

const qrModule = lazyModule(() => import('qr'));
// The white margin a scanner needs around the symbol, in modules.
const quietZone = 4;

interface ExportQrCodesProps {
  accounts: readonly BackupAccount[];
  onDone: () => void;
}

/**
 * The accounts one at a time as setup QR codes. A code on screen is a key in
 * the clear, so it is hidden as soon as the window is left and shown again
 * only on request.
 */
export function ExportQrCodes({ accounts, onDone }: ExportQrCodesProps) {
  const [index, setIndex] = useState(0);
  const [hidden, setHidden] = useState(false);
  const [modules, setModules] = useState<boolean[][] | null>(null);
  const account = accounts[index];

  useEffect(() => {
    const hide = () => setHidden(true);
    const onVisibility = () => document.hidden && hide();
    window.addEventListener('blur', hide);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      window.removeEventListener('blur', hide);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, []);

  useEffect(() => {
    let current = true;
    setModules(null);
    if (account) {
      void qrModule().then(({ default: encodeQR }) => {
        if (current)
          setModules(encodeQR(otpauthLink(account), 'raw', { ecc: 'medium', border: quietZone }));
      });
    }
    return () => {
      current = false;
    };
  }, [account]);

  if (!account) {
    return (
      <div class="modal-body export-codes">
        <p>You have no accounts of your own to export.</p>
        <button type="button" class="button primary full" onClick={onDone}>
          Done
        </button>
      </div>
    );
  }

  return (
    <div class="modal-body export-codes">
      <p class="export-position" aria-live="polite">
        Account {index + 1} of {accounts.length}: <strong>{account.name}</strong> · {account.login}
      </p>
      {hidden ? (
        <div class="export-qr export-qr-hidden">
          <EyeOff size={32} aria-hidden="true" />
          <p>The code was hidden when Mossgate went to the background.</p>
          <button type="button" class="button secondary" onClick={() => setHidden(false)}>
            Show the code again
          </button>
        </div>
      ) : (
        <div class="export-qr">
          {modules && <QrPicture modules={modules} label={`Setup QR code for ${account.name}`} />}
        </div>
      )}
      <div class="import-actions">
        <button
          type="button"
          class="button secondary"
          disabled={index === 0}
          onClick={() => setIndex(index - 1)}
        >
          <ArrowLeft size={16} aria-hidden="true" />
          Previous
        </button>
        {index + 1 < accounts.length ? (
          <button type="button" class="button primary" onClick={() => setIndex(index + 1)}>
            Next
            <ArrowRight size={16} aria-hidden="true" />
          </button>
        ) : (
          <button type="button" class="button primary" onClick={onDone}>
            Done
          </button>
        )}
      </div>
    </div>
  );
}

/** The symbol drawn as one path of unit squares, crisp at any size. */
function QrPicture({ modules, label }: { modules: boolean[][]; label: string }) {
  const size = modules.length;
  const path = modules
    .flatMap((row, y) => row.map((dark, x) => (dark ? `M${x} ${y}h1v1h-1z` : '')))
    .join('');
  return (
    <svg viewBox={`0 0 ${size} ${size}`} role="img" aria-label={label} shape-rendering="crispEdges">
      <rect width={size} height={size} fill="#fff" />
      <path d={path} fill="#000" />
    </svg>
  );
}
