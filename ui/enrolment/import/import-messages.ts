export const importMessages = {
  notExport: 'This file is not an export Mossgate can read.',
  notTransfer: 'This is not an authenticator transfer QR code Mossgate can read.',
  tooLarge: 'This file is too large to be an authenticator export.',
  damaged: 'This file is damaged and cannot be read.',
  newerBackup: 'This backup was written by a newer version of Mossgate.',
  passwordNeeded: 'This file is protected by a password. Enter it to open the file.',
  wrongPassword: 'The password does not open this file.',
  encryptedBitwarden:
    'This Bitwarden export is encrypted. Export the vault again as unencrypted JSON to import it.',
  duplicate: 'This setup key appears earlier in the same import.',
} as const;

/** Throws the user-facing refusal for a file that cannot be read as a whole. */
export function refuse(message: (typeof importMessages)[keyof typeof importMessages]): never {
  throw new Error(message);
}
