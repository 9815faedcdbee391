// What the benchmark and the real-host tests read from /proc: when a process started, its descendants,
// and the proportional set size (PSS) of a process tree.
import { readFileSync, readdirSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

const clockTicks = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

function statFields(pid: number): string[] {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  // The command name may hold spaces; the fields after it do not.
  return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
}

/** When the process started, in epoch milliseconds (to about 10 ms). */
export function startedAt(pid: number): number {
  const bootedAt = Date.now() - Number(readFileSync('/proc/uptime', 'utf8').split(' ')[0]) * 1000;
  return bootedAt + (Number(statFields(pid)[19]) / clockTicks) * 1000;
}

/** CPU time the process has used so far (user and system), in seconds. */
export function cpuSeconds(pid: number): number {
  try {
    const fields = statFields(pid);
    return (Number(fields[11]) + Number(fields[12])) / clockTicks;
  } catch {
    return 0; // ended: its time is no longer counted
  }
}

/** The process's command name, as the kernel keeps it (15 characters at most). */
export function processName(pid: number): string {
  try {
    return readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
  } catch {
    return String(pid);
  }
}

/** The direct children of `pid`. */
export function childrenOf(pid: number): number[] {
  return readdirSync('/proc')
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .filter((candidate) => {
      try {
        return Number(statFields(candidate)[1]) === pid;
      } catch {
        return false; // the process ended while we looked
      }
    });
}

/** `pid` and all of its descendants. */
export function processTree(pid: number): number[] {
  return [pid, ...childrenOf(pid).flatMap(processTree)];
}

/** The summed PSS of a process tree, in MiB. */
export function treePss(pid: number): number {
  const kib = processTree(pid).reduce((sum, member) => {
    try {
      const rollup = readFileSync(`/proc/${member}/smaps_rollup`, 'utf8');
      return sum + Number(/^Pss:\s+(\d+) kB/m.exec(rollup)?.[1] ?? 0);
    } catch {
      return sum;
    }
  }, 0);
  return kib / 1024;
}
