// Records every fetch the process makes, so tests can assert on what went over
// the wire. It must be installed before the identity SDK is loaded, because
// the SDK keeps the fetch it finds at load time.
export interface WireRequest {
  readonly url: string;
  readonly method: string;
  readonly body: string;
}

export interface WireRecorder {
  readonly requests: WireRequest[];
  /** When it returns an error, the request fails with it instead of going out. */
  failWhen: ((request: WireRequest) => Error | undefined) | undefined;
}

export function installWireRecorder(): WireRecorder {
  const realFetch = globalThis.fetch;
  const recorder: WireRecorder = { requests: [], failWhen: undefined };
  globalThis.fetch = async (input, init) => {
    const url = input instanceof Request ? input.url : String(input);
    const request = {
      url,
      method: init?.method ?? 'GET',
      body: typeof init?.body === 'string' ? init.body : '',
    };
    recorder.requests.push(request);
    const failure = recorder.failWhen?.(request);
    if (failure) throw failure;
    return realFetch(input, init);
  };
  return recorder;
}
