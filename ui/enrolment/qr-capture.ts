import { captureMessages } from './capture-messages';
import type { CaptureDevices, PixelBuffer } from './capture-devices';
import type { CameraState } from './enrolment-state';
import { messageOf } from './error-message';
import { scanSize } from './scan-size';

export const acceptedImageTypes = [
  'image/png',
  'image/jpeg',
  'image/webp',
  'image/gif',
  'image/bmp',
] as const;
const maxImageBytes = 15 * 1024 * 1024;
const maxImagePixels = 40_000_000;
/** Imported images are decoded with their longer side scaled down to this. */
export const importLongSide = 2200;
const cameraWidth = 1280;
const scanIntervalMs = 250;
// A frame without a symbol gets a short look: the next one comes 250 ms later,
// and the UI thread that draws the preview and takes the clicks stays free.
// About one attempt at 1280 × 720, against some 150–300 ms for the full set.
export const cameraFrameBudgetMs = 40;
// Soft preferences: a camera that cannot meet them is still used.
const cameraConstraints: MediaStreamConstraints = {
  video: { facingMode: { ideal: 'environment' }, width: { ideal: cameraWidth } },
  audio: false,
};
// HTMLMediaElement.HAVE_CURRENT_DATA: a frame exists for the current position.
const haveCurrentData = 2;

function stopTracks(stream: MediaStream) {
  for (const track of stream.getTracks()) track.stop();
}

/** What capture shows of itself in the dialog that holds it. */
export interface CaptureState {
  readonly camera: CameraState;
  readonly busy: boolean;
  readonly error: string;
}

/**
 * What the holding dialog does with a decoded payload. It throws the
 * user-facing refusal of a payload it cannot take, and answers "scan-on" when
 * the camera should keep looking, for the next code of a series.
 */
export type PayloadHandler = (text: string) => PayloadVerdict | Promise<PayloadVerdict>;
type PayloadVerdict = 'done' | 'scan-on';

export type QrCapture = ReturnType<typeof createQrCapture>;

/**
 * The camera run, the scan loop and the image import of one open dialog.
 * There are no locks: every asynchronous step remembers the generation it
 * started under and drops its result once a stop, a new start or the dialog's
 * closing has moved the generation on.
 */
export function createQrCapture(
  devices: CaptureDevices,
  update: (patch: Partial<CaptureState>) => void,
  preview: () => HTMLVideoElement | null,
  takePayload: PayloadHandler,
) {
  let generation = 0;
  let open = true;
  let stream: MediaStream | null = null;
  let pendingTick: unknown;

  const isCurrent = (run: number) => open && run === generation;

  /** Ends the current run, if any, and makes every pending step stale. */
  function stopCamera(updateState = true) {
    generation += 1;
    devices.clearTimeout(pendingTick);
    pendingTick = undefined;
    if (stream) stopTracks(stream);
    stream = null;
    const video = preview();
    if (video) video.srcObject = null;
    if (updateState && open) update({ camera: 'idle' });
  }

  async function startCamera(): Promise<void> {
    stopCamera();
    const run = ++generation;
    update({ error: '', camera: 'requesting' });
    try {
      if (!devices.getUserMedia) throw new Error(captureMessages.cameraUnavailable);
      const arrived = await devices.getUserMedia(cameraConstraints);
      if (!isCurrent(run)) {
        stopTracks(arrived);
        return;
      }
      stream = arrived;
      await devices.loadDecoder();
      if (!isCurrent(run)) return;
      const video = preview();
      if (!video) throw new Error(captureMessages.cameraUnavailable);
      video.srcObject = arrived;
      await video.play();
      if (!isCurrent(run)) return;
      update({ camera: 'active' });
      scanTick(run, devices.createPixelBuffer());
    } catch (error) {
      if (!isCurrent(run)) return;
      stopCamera();
      const refused = (error as { name?: unknown } | null)?.name === 'NotAllowedError';
      update({
        error: refused ? captureMessages.cameraDenied : captureMessages.cameraUnavailable,
      });
    }
  }

  /** One look at the preview; the next is chained after it, so decodes never overlap. */
  async function scanTick(run: number, buffer: PixelBuffer): Promise<void> {
    pendingTick = undefined;
    if (!isCurrent(run)) return;
    try {
      const video = preview();
      if (video && video.readyState >= haveCurrentData && video.videoWidth > 0) {
        const size = scanSize(video.videoWidth, video.videoHeight, cameraWidth);
        const pixels = buffer.read(video, size.width, size.height);
        const decode = await devices.loadDecoder();
        const text = await decode(pixels, size.width, size.height, true, cameraFrameBudgetMs);
        if (!isCurrent(run)) return;
        if (text !== null && (await takePayload(text)) === 'done' && isCurrent(run)) {
          stopCamera();
          return;
        }
      }
      pendingTick = devices.setTimeout(() => void scanTick(run, buffer), scanIntervalMs);
    } catch (error) {
      if (!isCurrent(run)) return;
      stopCamera();
      update({ error: messageOf(error, captureMessages.cameraUnavailable) });
    }
  }

  /** Reads the first chosen file; the caller has already reset its file input. */
  async function importQrImage(files: ArrayLike<File>): Promise<void> {
    const file = files[0];
    if (!file) return;
    stopCamera();
    const run = generation;
    update({ error: '', busy: true });
    let url: string | undefined;
    try {
      if (
        !(acceptedImageTypes as readonly string[]).includes(file.type) ||
        file.size > maxImageBytes
      ) {
        throw new Error(captureMessages.fileType);
      }
      url = devices.createObjectURL(file);
      const image = await devices.decodeImage(url).catch(() => {
        throw new Error(captureMessages.notOpened);
      });
      if (!image.width || image.width * image.height > maxImagePixels) {
        throw new Error(captureMessages.tooLarge);
      }
      const longSide = Math.max(image.width, image.height);
      const size = scanSize(image.width, image.height, importLongSide, longSide);
      const pixels = devices.createPixelBuffer().read(image.source, size.width, size.height);
      const decode = await devices.loadDecoder();
      const text = await decode(pixels, size.width, size.height, true);
      if (!isCurrent(run)) return;
      if (text === null) throw new Error(captureMessages.noQr);
      await takePayload(text);
    } catch (error) {
      if (isCurrent(run)) update({ error: messageOf(error, captureMessages.notOpened) });
    } finally {
      if (url !== undefined) devices.revokeObjectURL(url);
      if (open) update({ busy: false });
    }
  }

  function onVisibilityChange() {
    if (devices.visibility.hidden) stopCamera();
  }
  devices.visibility.addEventListener('visibilitychange', onVisibilityChange);

  return {
    startCamera,
    stopCamera,
    importQrImage,
    /** The dialog has closed: release everything without touching its state. */
    close() {
      devices.visibility.removeEventListener('visibilitychange', onVisibilityChange);
      open = false;
      stopCamera(false);
    },
  };
}
