import { lazyModule } from '../host';
import type { CaptureDevices, DecodedImage, PixelBuffer } from './capture-devices';

// Its own chunk: the decoder is fetched the first time a camera run or an import needs it.
const loadDecoderModule = lazyModule(() => import('./qr-decoder'));

function createPixelBuffer(): PixelBuffer {
  const canvas = document.createElement('canvas');
  // Pixels are read back on every scan, so keep the surface in memory, not on a GPU.
  const context = canvas.getContext('2d', { willReadFrequently: true });
  return {
    read(source, width, height) {
      if (!context) throw new Error('This device cannot read images.');
      if (canvas.width !== width) canvas.width = width;
      if (canvas.height !== height) canvas.height = height;
      context.drawImage(source, 0, 0, width, height);
      return context.getImageData(0, 0, width, height).data;
    },
  };
}

async function decodeImage(url: string): Promise<DecodedImage> {
  const image = new Image();
  image.src = url;
  await image.decode();
  return { source: image, width: image.naturalWidth, height: image.naturalHeight };
}

/** The web view's camera, image decoding and drawing surfaces. */
export function browserCaptureDevices(): CaptureDevices {
  const media = navigator.mediaDevices as MediaDevices | undefined;
  return {
    getUserMedia: media?.getUserMedia ? (constraints) => media.getUserMedia(constraints) : null,
    loadDecoder: async () => (await loadDecoderModule()).decodeQr,
    createObjectURL: (file) => URL.createObjectURL(file),
    revokeObjectURL: (url) => URL.revokeObjectURL(url),
    decodeImage,
    createPixelBuffer,
    setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
    clearTimeout: (handle) => globalThis.clearTimeout(handle as number),
    visibility: document,
  };
}
