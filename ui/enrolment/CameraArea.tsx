import type { RefObject } from 'preact';
import { ScanLine } from 'lucide-preact';
import type { CameraState } from './enrolment-state';

interface CameraAreaProps {
  camera: CameraState;
  previewRef: RefObject<HTMLVideoElement>;
  heading: string;
  text: string;
}

/** The camera's place in a dialog: what it is for while idle, the preview and its guide while running. */
export function CameraArea({ camera, previewRef, heading, text }: CameraAreaProps) {
  const idle = camera === 'idle';
  return (
    <div class="setup-camera">
      {idle && (
        <div class="setup-camera-idle">
          <ScanLine size={48} strokeWidth={1.4} aria-hidden="true" />
          <h3>{heading}</h3>
          <p>{text}</p>
        </div>
      )}
      {/* Kept in the tree while idle so that a run can attach its stream the moment it arrives. */}
      <video
        ref={previewRef}
        muted
        autoplay
        playsInline
        aria-label="QR camera preview"
        hidden={idle}
      />
      {!idle && (
        <>
          <div class="scan-guide" aria-hidden="true" />
          <p class="camera-hint">
            {camera === 'requesting' ? 'Waiting for camera…' : 'Keep the QR inside the frame'}
          </p>
        </>
      )}
    </div>
  );
}
