// Usage: tsx scripts/identity-emulator.ts [--port N] [--project ID] [--data DIR]
// Runs the identity emulator in the foreground until SIGINT, SIGTERM or SIGHUP.
// With --data the users are kept in DIR: imported at start, saved while they
// change and at the stop (the local stack's own emulator); without it they
// live in memory only.
import { parseArgs } from 'node:util';
import { startIdentityEmulator } from './lib/identity-emulator';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '9099' },
    project: { type: 'string', default: 'demo-mossgate' },
    data: { type: 'string' },
  },
});

const emulator = await startIdentityEmulator({
  port: Number(values.port),
  projectId: values.project,
  dataDir: values.data,
});
const kept = values.data ? `, users kept in ${values.data}` : '';
console.log(`identity emulator ready on ${emulator.origin} (project ${emulator.projectId}${kept})`);

let stopping = false;
// SIGHUP too: a closed terminal must save the users and not orphan the emulator.
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP'] as const) {
  process.on(signal, () => {
    if (stopping) return;
    stopping = true;
    emulator.stop().then(
      () => process.exit(0),
      (error: unknown) => {
        console.error('stopping the identity emulator failed:', error);
        process.exit(1);
      },
    );
  });
}
// Keep the event loop alive until a signal arrives.
setInterval(() => {}, 1 << 30);
