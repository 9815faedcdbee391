import { base64Decode } from '@bufbuild/protobuf/wire';
import { importMessages, refuse } from './import-messages';

// Readers of a recognised format: a missing or mistyped field means the file is damaged.

export type JsonObject = Readonly<Record<string, unknown>>;

export function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export function objectField(object: JsonObject, key: string): JsonObject {
  const value = object[key];
  return isObject(value) ? value : refuse(importMessages.damaged);
}

export function arrayField(object: JsonObject, key: string): readonly unknown[] {
  const value = object[key];
  return Array.isArray(value) ? value : refuse(importMessages.damaged);
}

export function stringField(object: JsonObject, key: string): string {
  const value = object[key];
  return typeof value === 'string' ? value : refuse(importMessages.damaged);
}

/** A text field an export may leave out or write as null. */
export function optionalString(object: JsonObject, key: string): string {
  const value = object[key];
  if (value === undefined || value === null) return '';
  return typeof value === 'string' ? value : refuse(importMessages.damaged);
}

export function integerField(object: JsonObject, key: string): number {
  const value = object[key];
  return Number.isSafeInteger(value) ? (value as number) : refuse(importMessages.damaged);
}

/** An integer setting an export may leave out for its default. */
export function optionalInteger(object: JsonObject, key: string, fallback: number): number {
  return object[key] === undefined || object[key] === null ? fallback : integerField(object, key);
}

export function objectsOf(values: readonly unknown[]): JsonObject[] {
  return values.map((value) => (isObject(value) ? value : refuse(importMessages.damaged)));
}

/** Base64 bytes of the stated length (any length when none is stated). */
export function base64Field(
  object: JsonObject,
  key: string,
  length?: number,
): Uint8Array<ArrayBuffer> {
  const bytes = decodeOr(() => base64Decode(stringField(object, key)));
  if (length !== undefined && bytes.length !== length) refuse(importMessages.damaged);
  return bytes;
}

/** Hex bytes of the stated length. */
export function hexField(object: JsonObject, key: string, length: number): Uint8Array<ArrayBuffer> {
  const text = stringField(object, key);
  if (!/^(?:[0-9a-f]{2})*$/i.test(text) || text.length !== length * 2) {
    refuse(importMessages.damaged);
  }
  return Uint8Array.from(text.match(/../g) ?? [], (pair) => parseInt(pair, 16));
}

function decodeOr(decode: () => Uint8Array<ArrayBuffer>): Uint8Array<ArrayBuffer> {
  try {
    return decode();
  } catch {
    return refuse(importMessages.damaged);
  }
}
