// Usage: npx tsx bench/qr/generate.ts [SEED]
// Builds the QR corpus of SEED (default 1) afresh under build/qr-corpus/SEED/.
import { buildCorpus } from './corpus';

const seed = Number(process.argv[2] ?? 1);
const corpus = await buildCorpus(seed, (line) => console.log(line));
console.log(`${corpus.cases.length} images in ${corpus.folder}`);
