// Serves a built bundle under one origin the way the host does: unknown paths
// fall back to the start page, and HTML documents carry the content security policy.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import type { AddressInfo } from 'node:net';
import { extname, join, normalize } from 'node:path';

const contentTypes: Readonly<Record<string, string>> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
};

export interface BundleServer {
  readonly origin: string;
  close(): Promise<void>;
}

export async function serveBundle(dir: string, policy: () => string): Promise<BundleServer> {
  const server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://bundle').pathname;
    const file = path === '/' ? '/index.html' : normalize(path);
    void readFile(join(dir, file))
      .catch(() => readFile(join(dir, 'index.html')).then((body) => ({ body, fallback: true })))
      .then((result) => {
        const isFallback = !Buffer.isBuffer(result);
        const body = isFallback ? result.body : result;
        const type = isFallback
          ? 'text/html'
          : (contentTypes[extname(file)] ?? 'application/octet-stream');
        const headers: Record<string, string> = { 'Content-Type': type };
        if (type === 'text/html') headers['Content-Security-Policy'] = policy();
        response.writeHead(200, headers);
        response.end(body);
      });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
