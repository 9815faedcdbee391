// The launcher fails whoever stops a service that a sanitizer reported on, so
// the API tests against the sanitize build fail on a report. A stand-in for the
// service plays the sanitizer builds' exits: nothing here makes the real
// service misbehave on purpose.
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { findSanitizerReport, startVault } from './vault-service';

const addressReport = [
  '==4242==ERROR: AddressSanitizer: heap-use-after-free on address 0x602000000010',
  'READ of size 8 at 0x602000000010 thread T3',
  'SUMMARY: AddressSanitizer: heap-use-after-free vault/http/http_server.cpp:88 in serve',
].join('\n');
const leakReport = [
  '==4242==ERROR: LeakSanitizer: detected memory leaks',
  'Direct leak of 64 byte(s) in 1 object(s) allocated from:',
  'SUMMARY: AddressSanitizer: 64 byte(s) leaked in 1 allocation(s).',
].join('\n');
const undefinedReport = [
  "vault/identity/token_claims.cpp:74:50: runtime error: 1e+303 is outside the range of representable values of type 'long'",
  'SUMMARY: UndefinedBehaviorSanitizer: undefined-behavior vault/identity/token_claims.cpp:74:50',
].join('\n');
const serviceLog = [
  'mossgate-vault: listening on http://127.0.0.1:4317 (identity emulator http://127.0.0.1:9099)',
  'mossgate-vault: identity provider failed: runtime error: connection refused',
  'mossgate-vault: stopping',
].join('\n');

const folder = mkdtempSync(join(tmpdir(), 'mossgate-vault-stand-in-'));
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/**
 * A program that answers like the service on the --listen address and, when
 * stopped (or at its first request to /crash), writes `report` and exits with `code`.
 */
function standIn(name: string, report: string, code: number): string {
  const path = join(folder, name);
  writeFileSync(
    path,
    `#!/usr/bin/env node
const http = require('node:http');
const [host, port] = process.argv[process.argv.indexOf('--listen') + 1].split(':');
const end = (then = () => {}) => {
  process.stderr.write(${JSON.stringify(report)} + '\\n', () => { then(); process.exit(${code}); });
};
process.stderr.write('mossgate-vault: listening\\n');
http.createServer((request, response) => {
  if (request.url === '/crash') return end(() => request.socket.destroy());
  response.writeHead(401).end('{}');
}).listen(Number(port), host);
process.on('SIGTERM', () => end());
`,
  );
  chmodSync(path, 0o755);
  return path;
}

describe('sanitizer reports of the vault service', () => {
  it('finds the reports of each sanitizer and nothing in the service log', () => {
    const cases: [string, string, string | undefined][] = [
      ['address', `${serviceLog}\n${addressReport}`, addressReport],
      ['leak', `${serviceLog}\n${leakReport}`, leakReport],
      ['undefined behaviour', `${serviceLog}\n${undefinedReport}`, undefinedReport],
      ['the service log alone', serviceLog, undefined],
    ];
    for (const [name, stderr, report] of cases) {
      expect(findSanitizerReport(stderr), name).toBe(report);
    }
  });

  it('fails stop() with the report, and gives the exit code of a clean stop', async () => {
    const cases: [string, string, number, RegExp | number][] = [
      ['clean', serviceLog, 0, 0],
      ['leaking', leakReport, 86, /sanitizer error \(exit code 86\):\n.*LeakSanitizer/],
      ['undefined', undefinedReport, 86, /runtime error: 1e\+303/],
    ];
    for (const [name, report, code, outcome] of cases) {
      const vault = await startVault({
        emulatorOrigin: 'http://127.0.0.1:9',
        binary: standIn(name, report, code),
        dataDir: folder,
      });
      if (typeof outcome === 'number') await expect(vault.stop(), name).resolves.toBe(outcome);
      else await expect(vault.stop(), name).rejects.toThrow(outcome);
    }
  });

  it('fails kill() after a report made while serving a request', async () => {
    const vault = await startVault({
      emulatorOrigin: 'http://127.0.0.1:9',
      binary: standIn('serving', addressReport, 86),
      dataDir: folder,
    });
    await expect(fetch(`${vault.origin}/crash`)).rejects.toThrow();
    await expect(vault.kill()).rejects.toThrow(/AddressSanitizer: heap-use-after-free/);
  });
});
