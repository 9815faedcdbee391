import type { ComponentChildren } from 'preact';
import { X } from 'lucide-preact';
import { useRef } from 'preact/hooks';
import type { DialogValue } from '../controller/dashboard-state';
import type { DialogHeading } from './dialog-kinds';
import { useDialogFocus } from './use-dialog-focus';

interface DialogFrameProps {
  dialog: DialogValue;
  heading: DialogHeading;
  onClose: () => void;
  children?: ComponentChildren;
}

// Bodies that need more width than a form: the people list and the import's table.
const wideKinds: Partial<Record<DialogHeading['kind'], string>> = {
  share: 'sharing-modal',
  import: 'import-modal',
};

/** The common frame of every dialog: backdrop, close button, symbol, title, and the body. */
export function DialogFrame({ dialog, heading, onClose, children }: DialogFrameProps) {
  const boxRef = useRef<HTMLElement>(null);
  useDialogFocus(dialog, boxRef);
  // Only a press that begins on the backdrop itself closes: a drag out of the box does not.
  const onBackdropPress = (event: MouseEvent) => {
    if (event.target === event.currentTarget) onClose();
  };
  const { kind, title, Icon } = heading;
  return (
    <div class="modal-backdrop" onMouseDown={onBackdropPress}>
      <section
        ref={boxRef}
        class={`modal${wideKinds[kind] ? ` ${wideKinds[kind]}` : ''}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby="modal-title"
      >
        <button
          type="button"
          class="modal-close icon-button"
          aria-label="Close dialog"
          onClick={onClose}
        >
          <X size={18} aria-hidden="true" />
        </button>
        <div class="modal-symbol">
          <Icon size={22} aria-hidden="true" />
        </div>
        <h2 id="modal-title">{title}</h2>
        {children}
      </section>
    </div>
  );
}
