/** `decodeQr`'s shape: RGBA pixels in, the symbol's text or null out. */
export type DecodeQr = (
  pixels: Uint8ClampedArray,
  width: number,
  height: number,
  tryBothPolarities: boolean,
  budgetMs?: number,
) => string | null | Promise<string | null>;

/** A picture decoded from a file, ready to be drawn. */
export interface DecodedImage {
  readonly source: CanvasImageSource;
  readonly width: number;
  readonly height: number;
}

/** An off-screen surface that draws a picture at a given size and hands back its RGBA pixels. */
export interface PixelBuffer {
  read(source: CanvasImageSource, width: number, height: number): Uint8ClampedArray;
}

/** Everything capture needs from the web view; tests hand in fakes for the camera and images. */
export interface CaptureDevices {
  /** Absent where the web view offers no camera at all. */
  readonly getUserMedia: ((constraints: MediaStreamConstraints) => Promise<MediaStream>) | null;
  /** Loads the decoder on the first call; later calls reuse it. */
  loadDecoder(): Promise<DecodeQr>;
  createObjectURL(file: Blob): string;
  revokeObjectURL(url: string): void;
  decodeImage(url: string): Promise<DecodedImage>;
  createPixelBuffer(): PixelBuffer;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  /** Where page visibility changes are announced, and whether the page is hidden now. */
  readonly visibility: Pick<Document, 'hidden' | 'addEventListener' | 'removeEventListener'>;
}
