// Usage: tsx scripts/identity-emulator.ts [--port N] [--project ID]
// Runs the identity emulator in the foreground until SIGINT or SIGTERM.
import { parseArgs } from 'node:util';
import { startIdentityEmulator } from './lib/identity-emulator';

const { values } = parseArgs({
  options: {
    port: { type: 'string', default: '9099' },
    project: { type: 'string', default: 'demo-mossgate' },
  },
});

const emulator = await startIdentityEmulator({
  port: Number(values.port),
  projectId: values.project,
});
console.log(`identity emulator ready on ${emulator.origin} (project ${emulator.projectId})`);

let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM'] as const) {
  process.on(signal, () => {
    if (stopping) return;
    stopping = true;
    void emulator.stop().then(() => process.exit(0));
  });
}
// Keep the event loop alive until a signal arrives.
setInterval(() => {}, 1 << 30);
