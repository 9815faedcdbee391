// Usage: tsx scripts/print-mail-links.ts [--emulator URL] [--project ID]
// Prints every verification and password-reset link the identity emulator
// produces, as it appears, until SIGINT or SIGTERM.
import { parseArgs } from 'node:util';
import { describeMailLink, watchMailLinks } from './lib/mail-links';

const { values } = parseArgs({
  options: {
    emulator: { type: 'string', default: 'http://127.0.0.1:9099' },
    project: { type: 'string', default: 'demo-mossgate' },
  },
});

const stop = watchMailLinks(values.emulator, values.project, (link) =>
  console.log(describeMailLink(link)),
);
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => {
    stop();
    process.exit(0);
  });
}
