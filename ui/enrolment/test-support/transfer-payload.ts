import { BinaryWriter, WireType } from '@bufbuild/protobuf/wire';

// Writes transfer payloads field by field on the wire, apart from the reader's
// schema, so a wrong field number or type in that schema shows up in the tests.

export interface TransferAccount {
  readonly secret: Uint8Array;
  readonly name?: string;
  readonly issuer?: string;
  readonly algorithm?: number;
  readonly digits?: number;
  readonly type?: number;
  readonly counter?: number;
}

export interface TransferBatch {
  readonly version?: number;
  readonly size?: number;
  readonly index?: number;
  readonly id?: number;
}

export function transferPayload(
  accounts: readonly TransferAccount[],
  batch: TransferBatch = {},
): Uint8Array {
  const writer = new BinaryWriter();
  for (const account of accounts) {
    writer.tag(1, WireType.LengthDelimited).fork();
    writer.tag(1, WireType.LengthDelimited).bytes(account.secret);
    if (account.name !== undefined) writer.tag(2, WireType.LengthDelimited).string(account.name);
    if (account.issuer !== undefined)
      writer.tag(3, WireType.LengthDelimited).string(account.issuer);
    writer.tag(4, WireType.Varint).int32(account.algorithm ?? 1);
    writer.tag(5, WireType.Varint).int32(account.digits ?? 1);
    writer.tag(6, WireType.Varint).int32(account.type ?? 2);
    if (account.counter !== undefined) writer.tag(7, WireType.Varint).int64(account.counter);
    writer.join();
  }
  writer.tag(2, WireType.Varint).int32(batch.version ?? 1);
  if (batch.size !== undefined) writer.tag(3, WireType.Varint).int32(batch.size);
  if (batch.index !== undefined) writer.tag(4, WireType.Varint).int32(batch.index);
  if (batch.id !== undefined) writer.tag(5, WireType.Varint).int32(batch.id);
  return writer.finish();
}

/** The transfer QR code's text for the payload, its Base64 percent-encoded as apps write it. */
export function transferUri(payload: Uint8Array): string {
  return `otpauth-migration://offline?data=${encodeURIComponent(Buffer.from(payload).toString('base64'))}`;
}
