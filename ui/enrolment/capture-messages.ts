export const captureMessages = {
  cameraDenied:
    'Camera access was denied. Allow it in your device settings, import a QR image, or enter the key manually.',
  cameraUnavailable:
    'Camera unavailable. Try importing a QR image or entering the setup key manually.',
  fileType: 'Choose a PNG, JPEG, WebP, GIF, or BMP image smaller than 15 MB.',
  notOpened: 'This image could not be opened. Try a clear PNG or JPEG of the QR code.',
  tooLarge: 'This image is too large. Crop it to the QR code and try again.',
  noQr: 'No QR code found. Try a sharper, tightly cropped image or enter the key manually.',
} as const;
