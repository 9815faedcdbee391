// Stand-ins for the camera and the image surfaces, which no test can reach:
// every answer waits until the test gives it, so late and stale results can be staged.
import { vi } from 'vitest';
import type { CaptureDevices, DecodeQr, DecodedImage } from '../capture-devices';

export interface Deferred<T> {
  readonly promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

export function fakeStream() {
  const track = { stop: vi.fn() };
  const stream = { getTracks: () => [track] } as unknown as MediaStream;
  return { stream, track };
}

/** A preview whose frame size and readiness the test sets. */
export function fakePreview(width = 1920, height = 1080) {
  return {
    srcObject: null as MediaStream | null,
    readyState: 4,
    videoWidth: width,
    videoHeight: height,
    play: vi.fn(() => Promise.resolve()),
  };
}

export function namedError(name: string): Error {
  const error = new Error(name);
  error.name = name;
  return error;
}

/** A file as the picker reports it, without holding its bytes. */
export function chosenFile(type: string, size = 2048, name = 'qr'): File {
  const file = new File([], name, { type });
  Object.defineProperty(file, 'size', { value: size });
  return file;
}

export function fakeDevices() {
  const cameraRequests: Deferred<MediaStream>[] = [];
  const images: Deferred<DecodedImage>[] = [];
  const decodes: {
    width: number;
    height: number;
    budgetMs: number | undefined;
    answer: Deferred<string | null>;
  }[] = [];
  const reads: { width: number; height: number }[] = [];
  const visibility = new EventTarget() as EventTarget & { hidden: boolean };
  visibility.hidden = false;
  const decodeQr: DecodeQr = (_pixels, width, height, _both, budgetMs) => {
    const answer = deferred<string | null>();
    decodes.push({ width, height, budgetMs, answer });
    return answer.promise;
  };
  const devices = {
    getUserMedia: vi.fn((constraints: MediaStreamConstraints) => {
      void constraints;
      const request = deferred<MediaStream>();
      cameraRequests.push(request);
      return request.promise;
    }) as CaptureDevices['getUserMedia'],
    loadDecoder: vi.fn(() => Promise.resolve(decodeQr)),
    createObjectURL: vi.fn(() => `blob:image-${images.length}`),
    revokeObjectURL: vi.fn(),
    decodeImage: vi.fn(() => {
      const image = deferred<DecodedImage>();
      images.push(image);
      return image.promise;
    }),
    createPixelBuffer: vi.fn(() => ({
      read(_source: CanvasImageSource, width: number, height: number) {
        reads.push({ width, height });
        return new Uint8ClampedArray(4);
      },
    })),
    setTimeout: (run: () => void, ms: number) => globalThis.setTimeout(run, ms),
    clearTimeout: (handle: unknown) => globalThis.clearTimeout(handle as number),
    visibility,
  } satisfies CaptureDevices;
  return {
    devices,
    cameraRequests,
    images,
    decodes,
    reads,
    /** The page goes into the background or comes back. */
    setHidden(hidden: boolean) {
      visibility.hidden = hidden;
      visibility.dispatchEvent(new Event('visibilitychange'));
    },
    image(width: number, height: number): DecodedImage {
      return { source: {} as CanvasImageSource, width, height };
    },
  };
}
