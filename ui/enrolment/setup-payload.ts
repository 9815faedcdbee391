import { type EnrolmentUpdate, formFromDraft } from './enrolment-state';
import { isTransferUri } from './import/transfer-uri';
import { parseOtpauthUri } from './otpauth';
import type { PayloadHandler } from './qr-capture';

/**
 * The add dialog's reading of a QR payload: a setup goes to review, a transfer
 * code from another authenticator goes to the import, and anything else is
 * refused with its reason.
 */
export function setupPayloadHandler(
  update: EnrolmentUpdate,
  onTransfer: (uri: string) => void,
): PayloadHandler {
  return (text) => {
    if (isTransferUri(text)) {
      onTransfer(text);
      return 'done';
    }
    const draft = parseOtpauthUri(text);
    update({ view: 'review', form: formFromDraft(draft), readFromQr: true, error: '' });
    return 'done';
  };
}
