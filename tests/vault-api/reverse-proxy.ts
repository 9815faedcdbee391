// A real nginx from Debian in front of a vault, configured from the file the
// package ships (packaging/mossgate-vault.nginx.conf) with only the operator's
// blanks filled in: its name, its certificate (made here by openssl) and the
// ports. It listens on a free loopback port and stops with its process group.
import { type ChildProcess, execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { connect } from 'node:net';
import { freePort } from '../../scripts/lib/free-port';

const root = join(dirname(fileURLToPath(import.meta.url)), '../..');
export const shippedConfig = join(root, 'packaging/mossgate-vault.nginx.conf');

export interface ReverseProxy {
  readonly port: number;
  /** The name the proxy serves and passes on in Host. */
  readonly name: string;
  /** The certificate it presents, to trust in the clients. */
  readonly certificate: string;
  stop(): Promise<void>;
}

/** `text` with `from` replaced by `to`, failing if the shipped file no longer says `from`. */
function fill(text: string, from: string | RegExp, to: string): string {
  const filled = text.replace(from, to);
  if (filled === text) throw new Error(`${shippedConfig} no longer holds ${String(from)}`);
  return filled;
}

export async function startReverseProxy(vaultPort: number): Promise<ReverseProxy> {
  const dir = mkdtempSync(join(tmpdir(), 'mossgate-nginx-'));
  // A loopback name: the service runs in emulator mode here, which answers no other.
  const name = 'localhost';
  const certificate = join(dir, 'certificate.pem');
  const key = join(dir, 'key.pem');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
    '-subj', `/CN=${name}`, '-addext', `subjectAltName=DNS:${name}`,
    '-keyout', key, '-out', certificate,
  ], { stdio: 'ignore' }); // prettier-ignore
  const [port, plainPort] = [await freePort(), await freePort()];

  let site = readFileSync(shippedConfig, 'utf8');
  site = fill(site, /^\s*listen \[::\]:\d+.*$/gm, '');
  site = fill(site, 'listen 443 ssl', `listen 127.0.0.1:${port} ssl`);
  site = fill(site, 'listen 80;', `listen 127.0.0.1:${plainPort};`);
  site = fill(site, 'server 127.0.0.1:4317;', `server 127.0.0.1:${vaultPort};`);
  site = fill(site, /\/etc\/ssl\/certs\/vault\.example\.org\.pem/, certificate);
  site = fill(site, /\/etc\/ssl\/private\/vault\.example\.org\.key/, key);
  site = fill(site, /vault\.example\.org/g, name);
  writeFileSync(join(dir, 'site.conf'), site);
  // What /etc/nginx/nginx.conf gives a site, kept inside the folder; as root
  // the workers would otherwise run as nobody, who cannot enter it.
  writeFileSync(
    join(dir, 'nginx.conf'),
    `${process.getuid?.() === 0 ? 'user root;\n' : ''}daemon off;
worker_processes 1;
pid ${dir}/nginx.pid;
error_log stderr warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path ${dir}/body;
  proxy_temp_path ${dir}/proxy;
  fastcgi_temp_path ${dir}/fastcgi;
  uwsgi_temp_path ${dir}/uwsgi;
  scgi_temp_path ${dir}/scgi;
  include ${dir}/site.conf;
}
`,
  );
  const child: ChildProcess = spawn(
    'nginx',
    ['-p', dir, '-c', join(dir, 'nginx.conf'), '-e', 'stderr'],
    {
      stdio: ['ignore', 'ignore', 'pipe'],
      detached: true,
    },
  );
  let output = '';
  child.stderr?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  const exited = new Promise<void>((resolve) => child.once('close', () => resolve()));

  const deadline = Date.now() + 10_000;
  while (!(await listening(port))) {
    if (child.exitCode !== null || Date.now() > deadline) {
      rmSync(dir, { recursive: true, force: true });
      throw new Error(`nginx did not start:\n${output}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  return {
    port,
    name,
    certificate: readFileSync(certificate, 'utf8'),
    stop: async () => {
      if (child.exitCode === null && child.pid) process.kill(-child.pid, 'SIGTERM');
      await exited;
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

function listening(port: number): Promise<boolean> {
  return new Promise((resolve) => {
    const socket = connect({ host: '127.0.0.1', port });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}
