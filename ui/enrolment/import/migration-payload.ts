import { create, createFileRegistry, fromBinary, type DescMessage } from '@bufbuild/protobuf';
import {
  FieldDescriptorProto_Label as Label,
  FieldDescriptorProto_Type as Type,
  FileDescriptorProtoSchema,
} from '@bufbuild/protobuf/wkt';

/** One account of a transfer QR code, as the decoder presents it. */
export interface OtpParameters {
  readonly secret: Uint8Array;
  readonly name: string;
  readonly issuer: string;
  /** 0 unspecified, 1 SHA-1, 2 SHA-256, 3 SHA-512, 4 MD5. */
  readonly algorithm: number;
  /** 0 unspecified, 1 six, 2 eight. */
  readonly digits: number;
  /** 0 unspecified, 1 HOTP, 2 TOTP. */
  readonly type: number;
  readonly counter: bigint;
}

/** The message a transfer QR code's "data" parameter carries. */
export interface MigrationPayload {
  readonly otpParameters: readonly OtpParameters[];
  readonly version: number;
  readonly batchSize: number;
  readonly batchIndex: number;
  readonly batchId: number;
}

const optional = Label.OPTIONAL;

// The schema written out as a descriptor, so no generated code or .proto file is
// needed; the enums are read as open enums, so their fields stay plain numbers.
const schemaFile = create(FileDescriptorProtoSchema, {
  name: 'migration.proto',
  package: 'mossgate.transfer',
  syntax: 'proto3',
  enumType: [
    enumOf('Algorithm', ['UNSPECIFIED', 'SHA1', 'SHA256', 'SHA512', 'MD5']),
    enumOf('DigitCount', ['UNSPECIFIED', 'SIX', 'EIGHT']),
    enumOf('OtpType', ['UNSPECIFIED', 'HOTP', 'TOTP']),
  ],
  messageType: [
    {
      name: 'OtpParameters',
      field: [
        { name: 'secret', number: 1, label: optional, type: Type.BYTES },
        { name: 'name', number: 2, label: optional, type: Type.STRING },
        { name: 'issuer', number: 3, label: optional, type: Type.STRING },
        enumField('algorithm', 4, 'Algorithm'),
        enumField('digits', 5, 'DigitCount'),
        enumField('type', 6, 'OtpType'),
        { name: 'counter', number: 7, label: optional, type: Type.INT64 },
      ],
    },
    {
      name: 'MigrationPayload',
      field: [
        {
          name: 'otp_parameters',
          number: 1,
          label: Label.REPEATED,
          type: Type.MESSAGE,
          typeName: '.mossgate.transfer.OtpParameters',
        },
        { name: 'version', number: 2, label: optional, type: Type.INT32 },
        { name: 'batch_size', number: 3, label: optional, type: Type.INT32 },
        { name: 'batch_index', number: 4, label: optional, type: Type.INT32 },
        { name: 'batch_id', number: 5, label: optional, type: Type.INT32 },
      ],
    },
  ],
});

function enumOf(name: string, values: readonly string[]) {
  const prefix = name.replace(/([a-z])([A-Z])/g, '$1_$2').toUpperCase();
  return { name, value: values.map((value, number) => ({ name: `${prefix}_${value}`, number })) };
}

function enumField(name: string, number: number, enumName: string) {
  return {
    name,
    number,
    label: optional,
    type: Type.ENUM,
    typeName: `.mossgate.transfer.${enumName}`,
  };
}

const payloadSchema: DescMessage = (() => {
  const message = createFileRegistry(schemaFile, () => undefined).getMessage(
    'mossgate.transfer.MigrationPayload',
  );
  if (!message) throw new Error('The transfer payload schema does not name its message.');
  return message;
})();

/** The payload of the bytes; throws when they are not a well-formed message. */
export function decodeMigrationPayload(bytes: Uint8Array): MigrationPayload {
  // The registry builds the message's shape from the schema above, field names in lowerCamelCase.
  return fromBinary(payloadSchema, bytes) as unknown as MigrationPayload;
}
