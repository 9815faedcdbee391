import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { captureMessages } from './capture-messages';
import { type EnrolmentState, initialEnrolmentState } from './enrolment-state';
import { otpauthMessages } from './otpauth';
import { createQrCapture } from './qr-capture';
import { setupPayloadHandler } from './setup-payload';
import {
  chosenFile,
  fakeDevices,
  fakePreview,
  fakeStream,
  namedError,
} from './test-support/fake-devices';

const setup = 'otpauth://totp/Acme:ana@example.com?secret=jbsw%20y3dp-ehpk3pxp&issuer=Acme';
const settle = () => vi.advanceTimersByTimeAsync(0);

function harness(preview = fakePreview()) {
  const fake = fakeDevices();
  let state: EnrolmentState = initialEnrolmentState;
  const transfers = vi.fn<(uri: string) => void>();
  const update = vi.fn((patch: Partial<EnrolmentState>) => {
    state = { ...state, ...patch };
  });
  const capture = createQrCapture(
    fake.devices,
    update,
    () => preview as unknown as HTMLVideoElement,
    setupPayloadHandler(update, transfers),
  );
  return { ...fake, capture, preview, update, transfers, state: () => state };
}

/** A camera run that has reached its first scan. */
async function activeRun(h: ReturnType<typeof harness>) {
  void h.capture.startCamera();
  const { stream, track } = fakeStream();
  h.cameraRequests.at(-1)?.resolve(stream);
  await settle();
  return { stream, track };
}

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => vi.useRealTimers());

describe('camera run', () => {
  it('asks softly for the back camera without audio, then scans the preview at 1280 wide', async () => {
    const h = harness();
    void h.capture.startCamera();
    expect(h.state().camera).toBe('requesting');
    expect(h.devices.getUserMedia).toHaveBeenCalledWith({
      video: { facingMode: { ideal: 'environment' }, width: { ideal: 1280 } },
      audio: false,
    });
    const { stream } = fakeStream();
    h.cameraRequests[0]?.resolve(stream);
    await settle();
    expect(h.preview.srcObject).toBe(stream);
    expect(h.state().camera).toBe('active');
    expect(h.reads).toEqual([{ width: 1280, height: 720 }]);
    expect(h.decodes).toHaveLength(1);
    // A frame gets a short look; the next one follows soon.
    expect(h.decodes[0]?.budgetMs).toBeLessThan(100);
  });

  it('chains its ticks 250 ms apart and never decodes twice at once', async () => {
    const h = harness();
    await activeRun(h);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.decodes).toHaveLength(1);
    h.decodes[0]?.answer.resolve(null);
    await vi.advanceTimersByTimeAsync(249);
    expect(h.decodes).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(h.decodes).toHaveLength(2);
    expect(h.devices.createPixelBuffer).toHaveBeenCalledTimes(1);
  });

  it('waits for a frame before decoding', async () => {
    const preview = fakePreview();
    preview.readyState = 1;
    const h = harness(preview);
    await activeRun(h);
    expect(h.decodes).toHaveLength(0);
    preview.readyState = 2;
    await vi.advanceTimersByTimeAsync(250);
    expect(h.decodes).toHaveLength(1);
  });

  it('hands a found setup to review and turns the camera off', async () => {
    const h = harness();
    const { track } = await activeRun(h);
    h.decodes[0]?.answer.resolve(setup);
    await settle();
    expect(h.state()).toMatchObject({
      view: 'review',
      readFromQr: true,
      camera: 'idle',
      error: '',
      form: {
        name: 'Acme',
        login: 'ana@example.com',
        secret: 'JBSWY3DPEHPK3PXP',
        category: 'Work',
      },
    });
    expect(track.stop).toHaveBeenCalled();
    expect(h.preview.srcObject).toBeNull();
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.decodes).toHaveLength(1);
  });

  it('hands a transfer code from another authenticator to the import, and turns the camera off', async () => {
    const h = harness();
    const { track } = await activeRun(h);
    h.decodes[0]?.answer.resolve(' otpauth-migration://offline?data=CgA%3D ');
    await settle();
    expect(h.transfers).toHaveBeenCalledWith(' otpauth-migration://offline?data=CgA%3D ');
    expect(h.state()).toMatchObject({ view: 'scan', camera: 'idle', error: '' });
    expect(track.stop).toHaveBeenCalled();
  });

  it('keeps looking while its dialog asks for the next code of a series', async () => {
    const fake = fakeDevices();
    const preview = fakePreview();
    const seen: string[] = [];
    const capture = createQrCapture(
      fake.devices,
      () => undefined,
      () => preview as unknown as HTMLVideoElement,
      (text) => {
        seen.push(text);
        return seen.length < 2 ? 'scan-on' : 'done';
      },
    );
    const h = { ...fake, capture };
    const { track } = await activeRun(h as unknown as ReturnType<typeof harness>);
    h.decodes[0]?.answer.resolve('first');
    await vi.advanceTimersByTimeAsync(250);
    expect(track.stop).not.toHaveBeenCalled();
    h.decodes[1]?.answer.resolve('second');
    await settle();
    expect(seen).toEqual(['first', 'second']);
    expect(track.stop).toHaveBeenCalled();
  });

  it.each([
    ['a web address', 'https://example.com/login', otpauthMessages.notSetup],
    ['a counter-based setup', 'otpauth://hotp/Acme?secret=JBSWY3DPEHPK3PXP', otpauthMessages.hotp],
    [
      'a malformed key',
      'otpauth://totp/Acme?secret=JBSWY3DPEHPK3PX1',
      'Use a valid Base32 setup key (letters A–Z and digits 2–7).',
    ],
  ])('stops and explains when the QR holds %s', async (_what, payload, message) => {
    const h = harness();
    const { track } = await activeRun(h);
    h.decodes[0]?.answer.resolve(payload);
    await settle();
    expect(h.state()).toMatchObject({ view: 'scan', camera: 'idle', error: message });
    expect(track.stop).toHaveBeenCalled();
  });

  it.each([
    ['refused permission', namedError('NotAllowedError'), captureMessages.cameraDenied],
    ['no camera', namedError('OverconstrainedError'), captureMessages.cameraUnavailable],
    ['a busy camera', namedError('NotReadableError'), captureMessages.cameraUnavailable],
  ])('after %s shows why and is idle', async (_what, error, message) => {
    const h = harness();
    void h.capture.startCamera();
    h.cameraRequests[0]?.reject(error);
    await settle();
    expect(h.state()).toMatchObject({ camera: 'idle', error: message });
  });

  it('is unavailable where the web view offers no camera at all', async () => {
    const h = harness();
    (h.devices as { getUserMedia: unknown }).getUserMedia = null;
    const capture = createQrCapture(
      h.devices,
      h.update,
      () => null,
      () => 'done',
    );
    await capture.startCamera();
    expect(h.state()).toMatchObject({ camera: 'idle', error: captureMessages.cameraUnavailable });
  });

  it('closes a stream that failed to play', async () => {
    const preview = fakePreview();
    preview.play.mockRejectedValueOnce(namedError('AbortError'));
    const h = harness(preview);
    const { track } = await activeRun(h);
    expect(track.stop).toHaveBeenCalled();
    expect(h.state()).toMatchObject({ camera: 'idle', error: captureMessages.cameraUnavailable });
  });
});

describe('late and stale results', () => {
  it('stops a stream that arrives after the dialog closed, and changes nothing', async () => {
    const h = harness();
    void h.capture.startCamera();
    h.capture.close();
    const calls = h.update.mock.calls.length;
    const { stream, track } = fakeStream();
    h.cameraRequests[0]?.resolve(stream);
    await settle();
    expect(track.stop).toHaveBeenCalled();
    expect(h.preview.srcObject).toBeNull();
    expect(h.update.mock.calls.length).toBe(calls);
  });

  it('stops the stream of a run that a second start replaced', async () => {
    const h = harness();
    void h.capture.startCamera();
    void h.capture.startCamera();
    const first = fakeStream();
    const second = fakeStream();
    h.cameraRequests[0]?.resolve(first.stream);
    h.cameraRequests[1]?.resolve(second.stream);
    await settle();
    expect(first.track.stop).toHaveBeenCalled();
    expect(second.track.stop).not.toHaveBeenCalled();
    expect(h.preview.srcObject).toBe(second.stream);
  });

  it('ignores a refusal that arrives for a cancelled request', async () => {
    const h = harness();
    void h.capture.startCamera();
    h.capture.stopCamera();
    h.cameraRequests[0]?.reject(namedError('NotAllowedError'));
    await settle();
    expect(h.state()).toMatchObject({ camera: 'idle', error: '' });
  });

  it('turns the camera off when the page is hidden', async () => {
    const h = harness();
    const { track } = await activeRun(h);
    h.setHidden(true);
    expect(h.state().camera).toBe('idle');
    expect(track.stop).toHaveBeenCalled();
    h.decodes[0]?.answer.resolve(setup);
    await vi.advanceTimersByTimeAsync(1000);
    expect(h.state().view).toBe('scan');
  });

  it('drops a found code when the dialog closed during the decode', async () => {
    const h = harness();
    await activeRun(h);
    h.capture.close();
    const calls = h.update.mock.calls.length;
    h.decodes[0]?.answer.resolve(setup);
    await settle();
    expect(h.update.mock.calls.length).toBe(calls);
  });

  it('listens for the page being hidden only while the dialog is open', async () => {
    const h = harness();
    h.capture.close();
    void h.capture.startCamera();
    const calls = h.update.mock.calls.length;
    h.setHidden(true);
    expect(h.update.mock.calls.length).toBe(calls);
  });
});

describe('image import', () => {
  /** Runs one import to its end; the decoder, if reached, answers `found`. */
  async function imported(
    h: ReturnType<typeof harness>,
    file: File,
    size: [number, number],
    found: string | null = null,
  ) {
    const importing = h.capture.importQrImage([file]);
    await settle();
    h.images.at(-1)?.resolve(h.image(...size));
    await settle();
    h.decodes.at(-1)?.answer.resolve(found);
    await importing;
  }

  it.each([
    ['image/png', 15 * 1024 * 1024, true],
    ['image/bmp', 1024, true],
    ['image/png', 15 * 1024 * 1024 + 1, false],
    ['image/svg+xml', 1024, false],
    ['image/tiff', 1024, false],
    ['', 1024, false],
  ])('a %s file of %i bytes is read: %s', async (type, size, read) => {
    const h = harness();
    await imported(h, chosenFile(type, size), [400, 400]);
    expect(h.decodes).toHaveLength(read ? 1 : 0);
    expect(h.state().error).toBe(read ? captureMessages.noQr : captureMessages.fileType);
  });

  it.each([
    [4000, 3000, { width: 2200, height: 1650 }],
    [8000, 5000, { width: 2200, height: 1375 }],
    [5000, 8000, { width: 1375, height: 2200 }],
    [640, 480, { width: 640, height: 480 }],
    [5001, 1, { width: 2200, height: 1 }],
  ])('decodes a %i × %i image at its scanning size', async (width, height, size) => {
    const h = harness();
    await imported(h, chosenFile('image/jpeg'), [width, height]);
    expect(h.reads).toEqual([size]);
    // An image is looked at once, with the decoder's full budget.
    expect(h.decodes).toEqual([expect.objectContaining({ ...size, budgetMs: undefined })]);
  });

  it.each([
    [8001, 5000],
    [0, 10],
  ])('refuses a %i × %i image before drawing it', async (width, height) => {
    const h = harness();
    await imported(h, chosenFile('image/png'), [width, height]);
    expect(h.state().error).toBe(captureMessages.tooLarge);
    expect(h.reads).toEqual([]);
  });

  it('says a damaged image could not be opened, and releases its address', async () => {
    const h = harness();
    const importing = h.capture.importQrImage([chosenFile('image/png')]);
    await settle();
    h.images[0]?.reject(new Error('decode failed'));
    await importing;
    expect(h.state()).toMatchObject({ error: captureMessages.notOpened, busy: false });
    expect(h.devices.revokeObjectURL).toHaveBeenCalledWith('blob:image-0');
  });

  it('is busy while it reads, then goes to review with what it found', async () => {
    const h = harness();
    const importing = h.capture.importQrImage([chosenFile('image/png')]);
    expect(h.state().busy).toBe(true);
    await settle();
    h.images[0]?.resolve(h.image(600, 600));
    await settle();
    h.decodes[0]?.answer.resolve(setup);
    await importing;
    expect(h.state()).toMatchObject({ busy: false, view: 'review', readFromQr: true });
    expect(h.devices.revokeObjectURL).toHaveBeenCalledWith('blob:image-0');
  });

  it('says so when the image holds no QR code', async () => {
    const h = harness();
    await imported(h, chosenFile('image/png'), [600, 600]);
    expect(h.state()).toMatchObject({ busy: false, error: captureMessages.noQr });
  });

  it('ends without a message or a result when the page is hidden during the import', async () => {
    const h = harness();
    const importing = h.capture.importQrImage([chosenFile('image/png')]);
    await settle();
    h.images[0]?.resolve(h.image(600, 600));
    await settle();
    h.setHidden(true);
    h.decodes[0]?.answer.resolve(setup);
    await importing;
    expect(h.state()).toMatchObject({ busy: false, error: '', view: 'scan' });
    expect(h.devices.revokeObjectURL).toHaveBeenCalled();
  });

  it('reads the same file each time it is chosen', async () => {
    const h = harness();
    const file = chosenFile('image/png');
    await imported(h, file, [300, 300]);
    await imported(h, file, [300, 300]);
    expect(h.decodes).toHaveLength(2);
  });

  it('cancels a camera request it interrupts', async () => {
    const h = harness();
    void h.capture.startCamera();
    void h.capture.importQrImage([chosenFile('image/png')]);
    const { stream, track } = fakeStream();
    h.cameraRequests[0]?.resolve(stream);
    await settle();
    expect(track.stop).toHaveBeenCalled();
    expect(h.state().camera).toBe('idle');
  });

  it('does nothing when no file was chosen', async () => {
    const h = harness();
    await h.capture.importQrImage([]);
    expect(h.update).not.toHaveBeenCalled();
  });
});
