import { fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { AuthenticatorDraft } from './authenticator-draft';
import { AddAuthenticatorDialog } from './AddAuthenticatorDialog';
import { captureMessages } from './capture-messages';
import { chosenFile, deferred, fakeDevices, fakeStream } from './test-support/fake-devices';

const settle = () => vi.advanceTimersByTimeAsync(0);
const button = (name: string | RegExp) => screen.getByRole('button', { name });
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;

function shown(onSave = vi.fn((draft: AuthenticatorDraft) => Promise.resolve(void draft))) {
  const fake = fakeDevices();
  const onImport = vi.fn<(transferUri?: string) => void>();
  const view = render(
    <AddAuthenticatorDialog onSave={onSave} onImport={onImport} devices={fake.devices} />,
  );
  return { ...fake, view, onSave, onImport };
}

function type(label: string, value: string) {
  fireEvent.input(field(label), { target: { value } });
}

function fillForm(values: { name: string; login: string; secret: string }) {
  type('Service or platform', values.name);
  type('Username, email, or account label', values.login);
  type('Authenticator setup key', values.secret);
}

const submit = () =>
  fireEvent.submit(field('Service or platform').closest('form') as HTMLFormElement);

/** Chooses a file in the hidden input, as the file picker would. */
function choose(file: File) {
  const input = field('Import QR image');
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  fireEvent.change(input);
}

async function importSetup(h: ReturnType<typeof shown>, payload: string) {
  choose(chosenFile('image/png'));
  await settle();
  h.images.at(-1)?.resolve(h.image(500, 500));
  await settle();
  h.decodes.at(-1)?.answer.resolve(payload);
  await settle();
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('scan step', () => {
  it('offers the camera, an image and typing the key, and keeps decoding on the device', () => {
    shown();
    expect(
      screen.getByText(
        'Scan the QR code from a service’s authenticator settings. Or import an image from this device.',
      ),
    ).toBeTruthy();
    expect(screen.getByText('Scan an authenticator QR')).toBeTruthy();
    expect(screen.getByText('Your digital key stays on this device until you save.')).toBeTruthy();
    expect(button('Use camera')).toBeTruthy();
    expect(button('Import QR image')).toBeTruthy();
    expect(button('Enter setup key manually').className).toBe('setup-manual');
    expect(field('Import QR image').accept).toBe(
      'image/png,image/jpeg,image/webp,image/gif,image/bmp',
    );
    expect(
      screen.getByText('QR decoding happens locally. No external decoding service is used.')
        .className,
    ).toBe('setup-privacy');
  });

  it('shows the preview while the camera starts and runs, and can stop it', async () => {
    const h = shown();
    fireEvent.click(button('Use camera'));
    await settle();
    expect(screen.getByText('Waiting for camera…').className).toBe('camera-hint');
    expect(screen.getByLabelText('QR camera preview').hidden).toBe(false);
    expect((button('Stop camera') as HTMLButtonElement).disabled).toBe(true);
    expect((button('Import QR image') as HTMLButtonElement).disabled).toBe(false);
    expect((button('Enter setup key manually') as HTMLButtonElement).disabled).toBe(false);

    const { stream, track } = fakeStream();
    const preview = screen.getByLabelText('QR camera preview') as HTMLVideoElement;
    // happy-dom has no media playback; the element takes the stream and plays as a browser's would.
    Object.defineProperty(preview, 'srcObject', { value: null, writable: true });
    preview.play = () => Promise.resolve();
    h.cameraRequests[0]?.resolve(stream);
    await settle();
    expect(screen.queryByRole('alert')?.textContent).toBeUndefined();
    expect(screen.getByText('Keep the QR inside the frame')).toBeTruthy();
    expect(h.view.container.querySelector('.scan-guide')?.getAttribute('aria-hidden')).toBe('true');

    fireEvent.click(button('Stop camera'));
    expect(track.stop).toHaveBeenCalled();
    expect(button('Use camera')).toBeTruthy();
  });

  it('cancels a camera request when the user turns to typing the key', async () => {
    const h = shown();
    fireEvent.click(button('Use camera'));
    fireEvent.click(button('Enter setup key manually'));
    const { stream, track } = fakeStream();
    h.cameraRequests[0]?.resolve(stream);
    await settle();
    expect(track.stop).toHaveBeenCalled();
    expect(
      screen.getByText('Enter the service, your account label, and the authenticator setup key.'),
    ).toBeTruthy();
  });

  it('disables every way in while an image is read, and reads the same file again', async () => {
    const h = shown();
    const file = chosenFile('image/png');
    choose(file);
    await settle();
    expect((button('Reading image…') as HTMLButtonElement).disabled).toBe(true);
    expect((button('Use camera') as HTMLButtonElement).disabled).toBe(true);
    expect((button('Enter setup key manually') as HTMLButtonElement).disabled).toBe(true);
    expect(field('Import QR image').value).toBe('');
    h.images[0]?.resolve(h.image(400, 400));
    await settle();
    h.decodes[0]?.answer.resolve(null);
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(captureMessages.noQr);
    choose(file);
    await settle();
    expect(h.devices.decodeImage).toHaveBeenCalledTimes(2);
  });

  it('stops the camera when the dialog closes', async () => {
    const h = shown();
    fireEvent.click(button('Use camera'));
    h.view.unmount();
    const { stream, track } = fakeStream();
    h.cameraRequests[0]?.resolve(stream);
    await settle();
    expect(track.stop).toHaveBeenCalled();
  });
});

describe('review step', () => {
  it('takes a transfer QR from another authenticator, or the button, to the import', async () => {
    const h = shown();
    await importSetup(h, 'otpauth-migration://offline?data=CgA%3D');
    expect(h.onImport).toHaveBeenCalledWith('otpauth-migration://offline?data=CgA%3D');
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.click(button('Import from another app'));
    expect(h.onImport).toHaveBeenLastCalledWith();
  });

  it('shows what a QR held, ready for review, and saves it as a work account', async () => {
    const h = shown();
    await importSetup(h, 'otpauth://totp/GitHub:ana%40example.com?secret=JBSWY3DPEHPK3PXP');
    expect(
      screen.getByText(
        'Review the details we found. Fill in anything missing, and correct the service or username if needed.',
      ),
    ).toBeTruthy();
    expect(screen.getByText('QR read — ready for your review').className).toBe('setup-found');
    expect(field('Service or platform').value).toBe('GitHub');
    expect(field('Username, email, or account label').value).toBe('ana@example.com');
    expect(field('Authenticator setup key').type).toBe('password');
    expect((field('Collection') as unknown as HTMLSelectElement).value).toBe('Work');
    submit();
    await settle();
    expect(h.onSave).toHaveBeenCalledTimes(1);
    expect(h.onSave.mock.calls[0]?.[0]).toMatchObject({
      name: 'GitHub',
      login: 'ana@example.com',
      secret: 'JBSWY3DPEHPK3PXP',
      category: 'Work',
    });
  });

  it('asks for a missing key from a QR, then checks the typed one', async () => {
    const h = shown();
    await importSetup(h, 'otpauth://totp/Acme:ana?issuer=Acme');
    expect(field('Service or platform').value).toBe('Acme');
    expect(field('Authenticator setup key').value).toBe('');
    expect(field('Authenticator setup key').required).toBe(true);
    type('Authenticator setup key', 'JBSW');
    submit();
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(
      'Use a valid Base32 setup key between 16 and 128 characters.',
    );
    expect(h.onSave).not.toHaveBeenCalled();
  });

  it('opens empty fields with the QR wording for a QR without issuer or label', async () => {
    const h = shown();
    await importSetup(h, 'otpauth://totp/?secret=JBSWY3DPEHPK3PXP');
    expect(field('Service or platform').value).toBe('');
    expect(field('Username, email, or account label').value).toBe('');
    expect(screen.getByText('QR read — ready for your review')).toBeTruthy();
  });

  it('sends a typed key upper-case without spaces, in the chosen collection', async () => {
    const h = shown();
    fireEvent.click(button('Enter setup key manually'));
    fillForm({ name: ' Figma ', login: 'ana@example.com', secret: 'jbsw y3dp ehpk 3pxp' });
    fireEvent.change(field('Collection'), { target: { value: 'Personal' } });
    submit();
    await settle();
    expect(h.onSave.mock.calls[0]?.[0]).toEqual({
      name: 'Figma',
      login: 'ana@example.com',
      secret: 'JBSWY3DPEHPK3PXP',
      category: 'Personal',
      type: 'totp',
      algorithm: 'SHA1',
      digits: 6,
      period: 30,
    });
  });

  it('refuses a name of spaces without sending anything', async () => {
    const h = shown();
    fireEvent.click(button('Enter setup key manually'));
    fillForm({ name: '   ', login: 'ana', secret: 'JBSWY3DPEHPK3PXP' });
    submit();
    await settle();
    expect(screen.getByRole('alert').textContent).toBe(
      'Enter the service or platform name (up to 60 characters).',
    );
    expect(h.onSave).not.toHaveBeenCalled();
    expect((button('Save authenticator') as HTMLButtonElement).disabled).toBe(false);
  });

  it('is busy while saving, ignores a second press, and keeps the form when refused', async () => {
    const saving = deferred<undefined>();
    const h = shown(vi.fn(() => saving.promise));
    fireEvent.click(button('Enter setup key manually'));
    fillForm({ name: 'Slack', login: 'ana', secret: 'JBSWY3DPEHPK3PXP' });
    submit();
    await settle();
    expect((button('Saving…') as HTMLButtonElement).disabled).toBe(true);
    expect((button('Scan another QR') as HTMLButtonElement).disabled).toBe(true);
    submit();
    await settle();
    expect(h.onSave).toHaveBeenCalledTimes(1);
    saving.reject(new Error('That account is already in your vault.'));
    await settle();
    expect(screen.getByRole('alert').textContent).toBe('That account is already in your vault.');
    expect(field('Service or platform').value).toBe('Slack');
    expect((button('Save authenticator') as HTMLButtonElement).disabled).toBe(false);
  });

  it('starts from an empty form after "Scan another QR", and again on a second manual entry', async () => {
    const h = shown();
    await importSetup(h, 'otpauth://totp/GitHub:ana?secret=JBSWY3DPEHPK3PXP');
    fireEvent.click(button('Scan another QR'));
    expect(button('Use camera')).toBeTruthy();
    fireEvent.click(button('Enter setup key manually'));
    expect(field('Service or platform').value).toBe('');
    expect(screen.queryByText('QR read — ready for your review')).toBeNull();
    type('Service or platform', 'Typed');
    fireEvent.click(button('Scan another QR'));
    fireEvent.click(button('Enter setup key manually'));
    expect(field('Service or platform').value).toBe('');
  });

  it('keeps the keyboard in the dialog when a step replaces the other', async () => {
    const h = shown();
    fireEvent.click(button('Enter setup key manually'));
    expect(document.activeElement).toBe(field('Service or platform'));
    fireEvent.click(button('Scan another QR'));
    expect(document.activeElement).toBe(button('Use camera'));
    await importSetup(h, 'otpauth://totp/Acme:ana?issuer=Acme');
    expect(document.activeElement).toBe(field('Authenticator setup key'));
  });

  it('lists the suggested services and the supported settings', () => {
    shown();
    fireEvent.click(button('Enter setup key manually'));
    const list = document.getElementById('setup-services');
    expect([...(list?.querySelectorAll('option') ?? [])].map((option) => option.value)).toEqual([
      'Google',
      'Microsoft',
      'GitHub',
      'Facebook',
      'Amazon',
      'Notion',
      'Figma',
    ]);
    expect(field('Service or platform').getAttribute('list')).toBe('setup-services');
    expect(field('Service or platform').maxLength).toBe(60);
    expect(field('Username, email, or account label').maxLength).toBe(255);
    expect(screen.getByText('TOTP · SHA-1 · 6 digits · every 30 seconds').className).toBe(
      'setup-supported',
    );
  });
});
