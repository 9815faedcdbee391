// The camera of the real host under Xvfb. WebKitWebDriver drives
// mossgate-automation to show the stand-in camera the QR scanner gets. A view
// that a WebDriver session drives has its camera requests answered by the
// session itself, never by the host, so the host's own answers are read from
// media-probe: a bare view with the same wiring that nobody drives.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  launchDrivenHost,
  mediaProbeBinary,
  temporaryFolder,
  type DrivenHost,
} from './desktop-session';

const run = promisify(execFile);

/** What the QR scanner asks for. */
const scanner = {
  video: { facingMode: { ideal: 'environment' }, width: { ideal: 1280 } },
  audio: false,
};

interface Track {
  kind: string;
  label: string;
  width?: number;
  height?: number;
  facingMode?: string;
}

type Outcome = { tracks: Track[] } | { error: string };

/**
 * Page source of an async function that makes one request and reports how it
 * settled; a stream it gets is stopped at once.
 */
function requestSource(call: 'getUserMedia' | 'getDisplayMedia', constraints: object): string {
  return `try {
      const stream = await navigator.mediaDevices.${call}(${JSON.stringify(constraints)});
      const tracks = stream.getTracks().map((track) => {
        const { width, height, facingMode } = track.getSettings();
        return { kind: track.kind, label: track.label, width, height, facingMode };
      });
      stream.getTracks().forEach((track) => track.stop());
      return { tracks };
    } catch (error) {
      return { error: error.name };
    }`;
}

const userMedia = (constraints: object): string => requestSource('getUserMedia', constraints);

/** The stand-in device facing the environment, which the scanner's preferences pick. */
const standInCamera: Outcome = {
  tracks: [
    {
      kind: 'video',
      label: expect.stringMatching(/^Mock video device/) as string,
      width: 1280,
      height: 720,
      facingMode: 'environment',
    },
  ],
};
const refused: Outcome = { error: 'NotAllowedError' };

const appPage = 'mossgate://localhost/index.html';
const otherHostPage = 'mossgate://localhost.evil/index.html';

describe('the camera of the desktop host', () => {
  const home = temporaryFolder('mossgate-camera-test-');
  let host: DrivenHost;

  beforeAll(async () => {
    host = await launchDrivenHost({ XDG_DATA_HOME: home.path });
  });

  afterAll(async () => {
    await host?.stop();
    home.remove();
  });

  /** Runs `source` as the body of an async function in the page that WebDriver drives. */
  function inHost(source: string): Promise<unknown> {
    return host.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       (async () => { ${source} })().then(done, (error) => done(String(error)));`,
    );
  }

  /** Runs `source` as the body of an async function in a media-probe page at `uri`. */
  async function inProbe(uri: string, source: string): Promise<unknown> {
    const { stdout } = await run(mediaProbeBinary, [uri, source], {
      env: { ...process.env, DISPLAY: host.display.display, XDG_DATA_HOME: home.path },
      timeout: 20_000,
    });
    return JSON.parse(stdout);
  }

  it('tells the page the camera is granted, and gives the scanner the stand-in camera', async () => {
    // Asked before any request, so that the answer is the host's and not
    // WebKit's memory of an earlier grant.
    expect(
      await inHost(`return (await navigator.permissions.query({ name: 'camera' })).state;`),
    ).toBe('granted');
    expect(await inHost(userMedia(scanner))).toEqual(standInCamera);
  });

  // One probe per request: WebKit remembers a page's earlier answers and
  // would give some of them itself without asking the host.
  it.each([
    ['the camera to the application page', appPage, userMedia(scanner), standInCamera],
    ['the microphone', appPage, userMedia({ audio: true }), refused],
    ['camera and microphone together', appPage, userMedia({ video: true, audio: true }), refused],
    ['the screen', appPage, requestSource('getDisplayMedia', { video: true }), refused],
    ['the camera to another host', otherHostPage, userMedia(scanner), refused],
  ])('answers a request for %s', async (_, page, request, outcome) => {
    expect(await inProbe(page, request)).toEqual(outcome);
  });
});
