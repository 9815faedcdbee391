// One start of Chromium in app mode on the same bundle, served over loopback
// with the same policy header, with a fresh profile. Needs the global WebSocket
// (node --experimental-websocket on Node.js 20).
import { spawn, type ChildProcess } from 'node:child_process';
import { temporaryFolder } from '../../e2e/host/desktop-session';
import { processTree, startedAt, treePss } from '../../scripts/lib/processes';
import { formShownScript, type StartupSample } from './sample';

/** Evaluates `expression` in the page of a DevTools page target. */
function evaluate(socketUrl: string, expression: string): Promise<unknown> {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(socketUrl);
    socket.onopen = () =>
      socket.send(
        JSON.stringify({
          id: 1,
          method: 'Runtime.evaluate',
          params: { expression, returnByValue: true },
        }),
      );
    socket.onmessage = (event) => {
      const reply = JSON.parse(String(event.data)) as { result?: { result?: { value?: unknown } } };
      socket.close();
      resolve(reply.result?.result?.value);
    };
    socket.onerror = () => reject(new Error('DevTools connection failed'));
  });
}

export async function measureChromium(
  pageUrl: string,
  display: string,
  idleMs: number,
): Promise<StartupSample> {
  const profile = temporaryFolder('mossgate-bench-chromium-');
  const chromium = spawn(
    'chromium',
    [
      `--app=${pageUrl}`,
      `--user-data-dir=${profile.path}`,
      '--remote-debugging-port=0',
      '--no-first-run',
      '--no-default-browser-check',
      // Chromium refuses to run as root with its sandbox on; CI machines run as root.
      ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    ],
    { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  try {
    const devtools = await new Promise<string>((resolve, reject) => {
      let text = '';
      chromium.stderr.on('data', (chunk: Buffer) => {
        text += chunk.toString();
        const match = /DevTools listening on ws:\/\/([^/]+)\//.exec(text);
        if (match?.[1]) resolve(match[1]);
      });
      chromium.once('exit', () => reject(new Error('chromium exited')));
    });
    let loaded = 0;
    let formShown = 0;
    while (!loaded || !formShown) {
      const targets = (await (await fetch(`http://${devtools}/json/list`)).json()) as {
        type: string;
        url: string;
        webSocketDebuggerUrl: string;
      }[];
      const page = targets.find(
        (target) => target.type === 'page' && target.url.startsWith(pageUrl),
      );
      if (page) {
        loaded = Number(
          await evaluate(
            page.webSocketDebuggerUrl,
            'performance.timing.domContentLoadedEventStart',
          ),
        );
        formShown = Number(await evaluate(page.webSocketDebuggerUrl, formShownScript));
      }
      if (!loaded || !formShown) await new Promise((resolve) => setTimeout(resolve, 20));
    }
    const pid = chromium.pid ?? 0;
    const spawned = startedAt(pid);
    await new Promise((resolve) => setTimeout(resolve, idleMs));
    return { startupMs: loaded - spawned, formShownMs: formShown - spawned, pssMiB: treePss(pid) };
  } finally {
    await stopTree(chromium);
    profile.remove();
  }
}

/** Ends Chromium and every helper process it started, and waits for the main one. */
async function stopTree(chromium: ChildProcess): Promise<void> {
  const members = chromium.pid ? processTree(chromium.pid) : [];
  const ended =
    chromium.exitCode === null ? new Promise((resolve) => chromium.once('exit', resolve)) : null;
  for (const pid of members) {
    try {
      process.kill(pid, 'SIGTERM');
    } catch {
      // already gone
    }
  }
  await ended;
}
