// Preloaded into the identity emulator's process (NODE_OPTIONS=--import): its
// servers answer only the loopback names with their own port. A page in the
// user's browser whose name was rebound to 127.0.0.1 sends its own name in
// Host; the emulator accepts any token and lists every user to "Bearer owner",
// so such a page must get nothing. firebase-tools has no setting for this, and
// a front on the emulator's port would leave the emulator's own port open.
import http from 'node:http';

function isOwnName(req) {
  const port = req.socket.localPort;
  const host = String(req.headers.host ?? '').toLowerCase();
  return [`localhost:${port}`, `127.0.0.1:${port}`, `[::1]:${port}`].includes(host);
}

const refusal = 'This emulator answers only its loopback names.\n';
const emit = http.Server.prototype.emit;
http.Server.prototype.emit = function emitForOwnNames(event, ...args) {
  const [req, reply] = args;
  if (event === 'request' && !isOwnName(req)) {
    reply.writeHead(421, { 'Content-Type': 'text/plain', Connection: 'close' }).end(refusal);
    return true;
  }
  if (event === 'upgrade' && !isOwnName(req)) {
    reply.end(`HTTP/1.1 421 Misdirected Request\r\nConnection: close\r\n\r\n${refusal}`);
    return true;
  }
  return emit.call(this, event, ...args);
};
