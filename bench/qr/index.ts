// Usage: npx tsx bench/qr/index.ts [SEED]
// Decodes every image of the QR corpus of SEED (default 1; built first when
// missing) as an import does: scaled to at most 2200 pixels on the longer side,
// then decodeQr with both polarities beside a plain jsQR run on the same pixels.
// Prints, per image, which attempt of ours found the symbol and both times;
// then successes, median and longest time of each, and the ratio of medians;
// last, what a decode that finds nothing costs, at import and at camera size.
import { join } from 'node:path';
import jsQR from 'jsqr';
import { cameraFrameBudgetMs } from '../../ui/enrolment/qr-capture';
import { decodeQr, readQr } from '../../ui/enrolment/qr-decoder';
import { loadCorpus } from './corpus';
import { appPixels, sceneWithoutSymbol } from './magick';
import { median } from '../statistics';

const seed = Number(process.argv[2] ?? 1);
const corpus = await loadCorpus(seed, (line) => console.log(`built ${line}`));

interface Outcome {
  found: boolean;
  ms: number;
}

function timed(decode: () => string | null, expected: string): Outcome & { text: string | null } {
  const started = performance.now();
  const text = decode();
  return { found: text === expected, ms: performance.now() - started, text };
}

const verdict = (outcome: { found: boolean; text: string | null }) =>
  outcome.found ? 'found' : outcome.text === null ? 'none' : 'WRONG TEXT';

const ours: Outcome[] = [];
const plain: Outcome[] = [];
const byAttempt = new Map<string, number>();
let warmedUp = false;
console.log(`seed ${seed}: ${corpus.cases.length} images in ${corpus.folder}`);
console.log(
  `${'image'.padEnd(34)} ${'px/mod'.padStart(6)}  ${'ours'.padEnd(30)} ${'ms'.padStart(5)}   ${'jsQR'.padEnd(10)} ${'ms'.padStart(5)}`,
);
for (const entry of corpus.cases) {
  const { pixels, width, height } = appPixels(join(corpus.folder, entry.file));
  const runOurs = () => readQr(pixels, width, height, true);
  const runPlain = () =>
    jsQR(pixels, width, height, { inversionAttempts: 'attemptBoth' })?.data ?? null;
  if (!warmedUp) {
    // Both run once untimed, so neither pays the JIT's first compile in the figures.
    runOurs();
    runPlain();
    warmedUp = true;
  }
  let attempt = '';
  const mine = timed(() => {
    const reading = runOurs();
    attempt = reading?.attempt ?? '';
    return reading?.text ?? null;
  }, entry.payload);
  const theirs = timed(runPlain, entry.payload);
  ours.push(mine);
  plain.push(theirs);
  if (mine.found) byAttempt.set(attempt, (byAttempt.get(attempt) ?? 0) + 1);
  const oursLabel = mine.found ? `found (${attempt})` : verdict(mine);
  console.log(
    `${entry.file.padEnd(34)} ${entry.modulePx.toFixed(1).padStart(6)}  ${oursLabel.padEnd(30)} ${mine.ms.toFixed(0).padStart(5)}   ${verdict(theirs).padEnd(10)} ${theirs.ms.toFixed(0).padStart(5)}`,
  );
}

const summary = (label: string, outcomes: Outcome[]) => {
  const times = outcomes.map((outcome) => outcome.ms);
  const found = outcomes.filter((outcome) => outcome.found).length;
  console.log(
    `${label.padEnd(10)} ${found}/${outcomes.length} found   median ${median(times).toFixed(0)} ms   max ${Math.max(...times).toFixed(0)} ms`,
  );
  return median(times);
};
console.log('');
const oursMedian = summary('decodeQr', ours);
const plainMedian = summary('jsQR', plain);
console.log(`time ratio (decodeQr median / jsQR median): ${(oursMedian / plainMedian).toFixed(2)}`);
console.log(
  `found by: ${[...byAttempt].map(([attempt, count]) => `${attempt} ${count}`).join(', ')}`,
);

// A failing decode runs every attempt until the budget ends: the worst case of
// an import, and of a full look at a frame of camera size.
for (const size of [
  { width: 2200, height: 1650 },
  { width: 1280, height: 720 },
]) {
  const pixels = sceneWithoutSymbol(size);
  const mine = timed(() => decodeQr(pixels, size.width, size.height, true), '');
  const theirs = timed(
    () => jsQR(pixels, size.width, size.height, { inversionAttempts: 'attemptBoth' })?.data ?? null,
    '',
  );
  const report = (outcome: { text: string | null; ms: number }) =>
    `${outcome.text === null ? 'nothing' : 'a false symbol'} in ${outcome.ms.toFixed(0)} ms`;
  console.log(
    `no symbol, ${size.width}×${size.height}: decodeQr ${report(mine)}, jsQR ${report(theirs)}`,
  );
}

// What the camera loop actually spends on a frame without a symbol: it gives
// each frame a short budget, as the next one comes 250 ms later.
const frame = { width: 1280, height: 720 };
const framePixels = sceneWithoutSymbol(frame);
const frameTimes = Array.from({ length: 5 }, () => {
  const started = performance.now();
  decodeQr(framePixels, frame.width, frame.height, true, cameraFrameBudgetMs);
  return performance.now() - started;
});
console.log(
  `camera frame without a symbol (budget ${cameraFrameBudgetMs} ms), 1280×720: decodeQr median ${median(frameTimes).toFixed(0)} ms, max ${Math.max(...frameTimes).toFixed(0)} ms`,
);
