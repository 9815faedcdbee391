interface RemoveCredentialsProps {
  readonly busy: boolean;
  readonly confirming: boolean;
  readonly onConfirm: () => void;
  readonly onCancel: () => void;
  readonly onRemove: () => void;
}

/** The owner's way to delete saved login details, behind one confirmation. */
export function RemoveCredentials({
  busy,
  confirming,
  onConfirm,
  onCancel,
  onRemove,
}: RemoveCredentialsProps) {
  return (
    <div class="credential-sharing">
      <h3>Remove credentials</h3>
      {confirming ? (
        <>
          <p>
            Delete the saved credentials and revoke all credential access? Verification codes will
            remain.
          </p>
          <div class="credential-confirm-actions">
            <button type="button" class="button danger" disabled={busy} onClick={onRemove}>
              Delete credentials
            </button>
            <button type="button" class="button secondary" disabled={busy} onClick={onCancel}>
              Cancel
            </button>
          </div>
        </>
      ) : (
        <button type="button" class="button danger full" disabled={busy} onClick={onConfirm}>
          Remove credentials
        </button>
      )}
    </div>
  );
}
