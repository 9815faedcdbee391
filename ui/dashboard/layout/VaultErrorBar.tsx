interface VaultErrorBarProps {
  message: string;
  loading: boolean;
  onRetry: () => void;
}

/** Why the accounts could not be loaded; the cards of the last good load stay below it. */
export function VaultErrorBar({ message, loading, onRetry }: VaultErrorBarProps) {
  if (!message) return null;
  return (
    <div class="error vault-error" role="alert">
      <span>{message}</span>
      <button type="button" class="button secondary" disabled={loading} onClick={onRetry}>
        Retry
      </button>
    </div>
  );
}
