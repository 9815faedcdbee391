// Every answered request leaves one logfmt line on standard error, named by
// its route's template, and the log holds nothing a client sent that could
// identify or expose anyone: no token, address, setup key, login detail,
// account id or query.
import { randomBytes } from 'node:crypto';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { call, draft, startStack, uniqueEmail, type Answer, type Stack } from './harness';

let stack: Stack;
beforeAll(async () => {
  stack = await startStack();
});
afterAll(async () => {
  await stack?.stop();
});

interface LogLine {
  time: string;
  id: string;
  method: string;
  route: string;
  status: number;
  ms: number;
}

const logLine =
  /^time=(?<time>\S+) id=(?<id>\S+) method=(?<method>\S+) route=(?<route>\S+) status=(?<status>\d{3}) ms=(?<ms>\d+\.\d{2})$/;

/** The request log's lines among the service's other messages, each checked for its fields. */
function requestLog(output: string): LogLine[] {
  return output
    .split('\n')
    .filter((line) => line.startsWith('time='))
    .map((line) => {
      const fields = logLine.exec(line)?.groups;
      if (!fields) throw new Error(`not a request log line: ${line}`);
      const { time = '', id = '', method = '', route = '', status, ms } = fields;
      return { time, id, method, route, status: Number(status), ms: Number(ms) };
    });
}

/** A fresh Base32 setup key, so that finding it in the log cannot be a coincidence. */
const setupKey = () =>
  Array.from(randomBytes(16), (byte) => 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567'[byte % 32]).join('');

it('writes one line per request with its route template, and no secret', async () => {
  const { identity, vault } = stack;
  const owner = await identity.createUser(uniqueEmail('owner'));
  const member = await identity.createUser(uniqueEmail('member'));
  const secret = setupKey();
  const login = { username: 'octo-login', password: 'hunter2-secret', notes: 'recovery words' };
  const since = Date.now();

  const sent: { answer: Answer; method: string; route: string }[] = [];
  const send = async (
    method: string,
    path: string,
    route: string,
    options: Parameters<typeof call>[3] = {},
  ) => {
    const answer = await call(vault.origin, method, path, options);
    sent.push({ answer, method, route });
    return answer;
  };
  const asOwner = { token: owner.token };
  await send('POST', '/auth/login', '/api/auth/login', asOwner);
  const added = await send('POST', '/accounts', '/api/accounts', {
    ...asOwner,
    body: draft({ secret, login: owner.email }),
  });
  const id = String(added.body.id);
  const accountRoute = (rest: string) => `/api/accounts/:id${rest}`;
  await send('GET', '/accounts?includeCodes=true', '/api/accounts', asOwner);
  await send('GET', `/accounts/${id}/code`, accountRoute('/code'), asOwner);
  await send('POST', `/accounts/${id}/credentials`, accountRoute('/credentials'), {
    ...asOwner,
    body: login,
  });
  await send('POST', `/accounts/${id}/grants`, accountRoute('/grants'), {
    ...asOwner,
    body: { email: member.email, access: 'both' },
  });
  await send('GET', '/accounts', '/api/accounts', { token: member.token });
  await send('GET', `/accounts/${id}/credentials`, accountRoute('/credentials'), {
    token: member.token,
  });
  await send('POST', `/accounts/${id}/copied`, accountRoute('/copied'), { token: member.token });
  await send('GET', '/events', '/api/events', asOwner);
  await send('DELETE', `/accounts/${id}/grants`, accountRoute('/grants'), {
    ...asOwner,
    body: { email: member.email },
  });
  await send('GET', `/accounts/${id}x/code`, accountRoute('/code'), asOwner);
  await send('GET', '/accounts', '/api/accounts', { token: 'not-a-token' });
  await send('OPTIONS', `/accounts/${id}`, accountRoute(''), {
    headers: { Origin: 'mossgate://localhost', 'Access-Control-Request-Method': 'DELETE' },
  });
  await send('GET', '/health', '/api/health');
  // Requests that reach no route.
  await send('GET', `/nowhere/${id}?email=${encodeURIComponent(owner.email)}`, '-', asOwner);
  await send('POST', '/accounts', '-', { ...asOwner, body: draft({ notes: 'x'.repeat(65_536) }) });

  // Stopped, so that every line the service wrote has been read.
  expect(await vault.stop()).toBe(0);
  const output = vault.output();
  const lines = requestLog(output);
  const byId = new Map(lines.map((line) => [line.id, line]));
  // Ids are never reused: one line each.
  expect(byId.size).toBe(lines.length);

  const statuses = sent.map(({ answer }) => answer.status);
  expect(statuses).toEqual([
    200, 201, 200, 200, 200, 200, 200, 200, 200, 200, 200, 404, 401, 204, 200, 404, 413,
  ]);
  const until = Date.now();
  const processTag = lines[0]?.id.split('-')[0];
  for (const { answer, method, route } of sent) {
    const id = answer.headers.get('x-request-id') ?? '';
    expect(id).toMatch(/^[0-9a-f]{12}-\d+$/);
    expect(id.split('-')[0]).toBe(processTag);
    const line = byId.get(id);
    expect(line, `${method} ${route}`).toMatchObject({ method, route, status: answer.status });
    expect(line?.time).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    const time = Date.parse(line?.time ?? '');
    expect(time).toBeGreaterThanOrEqual(since - 1);
    expect(time).toBeLessThanOrEqual(until);
  }

  const secrets = {
    ownerToken: owner.token,
    memberToken: member.token,
    ownerEmail: owner.email,
    memberEmail: member.email,
    ownerUid: owner.uid,
    setupKey: secret,
    accountId: id,
    password: login.password,
    username: login.username,
    notes: login.notes,
    query: 'includeCodes',
  };
  for (const [name, value] of Object.entries(secrets)) expect(output, name).not.toContain(value);
});
