import { existsSync, mkdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { convert, imageSize } from './magick';
import { seededRandom } from './random';
import type { Built, Format } from './recipe';
import { recipes } from './recipes';

export interface CorpusCase {
  file: string;
  recipe: string;
  format: Format;
  payload: string;
  width: number;
  height: number;
  /** Pixels per module once the app has scaled the image. */
  modulePx: number;
}

export interface Corpus {
  seed: number;
  folder: string;
  cases: CorpusCase[];
}

// What the import accepts: anything larger would never reach the decoder.
const largestFile = 15 * 1024 * 1024;
const mostPixels = 40_000_000;
const perRecipe = 5;

export const corpusFolder = (seed: number) =>
  join(import.meta.dirname, '..', '..', 'build', 'qr-corpus', String(seed));

function outputArgs(format: Format, built: Built, file: string): string[] {
  const quality = built.quality === undefined ? [] : ['-quality', String(built.quality)];
  switch (format) {
    case 'jpeg':
      return [...quality, file];
    case 'webp':
      return built.quality === undefined
        ? ['-define', 'webp:lossless=true', file]
        : [...quality, file];
    case 'bmp':
      return ['-type', 'TrueColor', `BMP3:${file}`];
    case 'gif':
    case 'png':
      return [file];
  }
}

const extension: Record<Format, string> = {
  png: 'png',
  jpeg: 'jpg',
  webp: 'webp',
  gif: 'gif',
  bmp: 'bmp',
};

/** Builds the corpus of this seed afresh: the same seed always gives the same images. */
export async function buildCorpus(
  seed: number,
  log: (line: string) => void = () => {},
): Promise<Corpus> {
  const folder = corpusFolder(seed);
  rmSync(folder, { recursive: true, force: true });
  mkdirSync(folder, { recursive: true });
  const symbolFile = join(folder, 'symbol.png');
  const cases: CorpusCase[] = [];
  for (let round = 0; round < perRecipe; round++) {
    for (const recipe of recipes) {
      const index = cases.length;
      const random = seededRandom(seed * 7919 + index);
      const format = recipe.formats[round % recipe.formats.length] ?? 'png';
      const built = await recipe.build(random, symbolFile);
      const name = `${String(index).padStart(2, '0')}-${recipe.name}.${extension[format]}`;
      const file = join(folder, name);
      convert([
        '-seed',
        String(random.integer(1, 2 ** 30)),
        ...built.args,
        '-strip',
        ...outputArgs(format, built, file),
      ]);
      const size = imageSize(file);
      if (statSync(file).size > largestFile || size.width * size.height > mostPixels) {
        throw new Error(`${name} is larger than an import may be`);
      }
      cases.push({
        file: name,
        recipe: recipe.name,
        format,
        payload: built.payload,
        ...size,
        modulePx: built.modulePx,
      });
      log(
        `${name} ${size.width}×${size.height}, ${built.modulePx.toFixed(1)} px a module at app scale`,
      );
    }
  }
  rmSync(symbolFile);
  const corpus = { seed, folder, cases };
  writeFileSync(join(folder, 'manifest.json'), JSON.stringify(corpus, null, 2));
  return corpus;
}

/** The corpus of this seed, built first when it is not there yet. */
export async function loadCorpus(seed: number, log?: (line: string) => void): Promise<Corpus> {
  const manifest = join(corpusFolder(seed), 'manifest.json');
  if (existsSync(manifest)) return JSON.parse(readFileSync(manifest, 'utf8')) as Corpus;
  return buildCorpus(seed, log);
}
