// HTTP transport of the REST client inside the host: every request goes through the host's HTTP
// client bridge and comes back as a fetch-like Response whose body is read on demand.
// One command per request: its description (and its body, as bytes) go in one message; the answer
// holds the response head and the body bytes already there, often the whole body. What is left
// comes by fetch_read_body, chunk after chunk, under the id the page chose for the request; a large
// body the host names by a token instead, and it comes as one loopback response, read as it arrives.
import { hostBody, invoke, invokeRaw } from "./ipc";

export interface HostFetchInit extends RequestInit {
  maxRedirections?: number;
  connectTimeout?: number;
  proxy?: unknown;
  danger?: unknown;
}

interface Head {
  status: number;
  statusText: string;
  url: string;
  headers: Array<[string, string]>;
  end: boolean;
  stream?: string;
}

const NO_BODY = new Set([101, 103, 204, 205, 304]);
// The host takes ids from here up as the page's own; a random start keeps a reloaded page clear of
// ids an earlier document may still hold.
const PAGE_IDS = 0x80000000;
const ID_SPAN = 0x7fffffff;
let nextId = Math.floor(Math.random() * ID_SPAN);
const decoder = new TextDecoder();
// Loopback responses open at once: each holds one of the browser's few connections to the host,
// which the interface's own files also need. Beyond this, bodies come by commands.
const MAX_STREAMS = 3;
let streams = 0;

function cancelled(): Error {
  return new Error("Request cancelled");
}

function toBytes(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  throw new Error("unexpected body chunk from the host");
}

// The answer of fetch: a 4-byte big-endian length, that much JSON (the head), then body bytes.
function readAnswer(answer: unknown): { head: Head; first: Uint8Array } {
  const bytes = toBytes(answer);
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const n = bytes.byteLength >= 4 ? view.getUint32(0) : -1;
  if (n < 0 || 4 + n > bytes.byteLength) throw new Error("unexpected answer from the host");
  const head = JSON.parse(decoder.decode(bytes.subarray(4, 4 + n))) as Head;
  return { head, first: bytes.subarray(4 + n) };
}

export async function hostFetch(input: string | URL, init: HostFetchInit = {}): Promise<Response> {
  const { maxRedirections, connectTimeout, proxy, danger, ...rest } = init;
  const signal = rest.signal ?? undefined;
  if (signal?.aborted) throw cancelled();

  const request = new Request(input, rest);
  const body = request.body ? new Uint8Array(await request.arrayBuffer()) : null;
  // Caller headers first, completed by the request's own (e.g. a multipart boundary).
  const headers: Array<[string, string]> = [];
  const seen = new Set<string>();
  new Headers(rest.headers).forEach((value, name) => {
    headers.push([name, value]);
    seen.add(name);
  });
  request.headers.forEach((value, name) => {
    if (!seen.has(name)) headers.push([name, value]);
  });

  nextId = (nextId + 1) % ID_SPAN;
  const rid = PAGE_IDS + nextId;
  const clientConfig = { method: request.method, url: request.url, headers, maxRedirections, connectTimeout, proxy, danger, rid };
  const onAbort = () => void invoke("plugin:http|fetch_cancel", { rid }).catch(() => {});
  signal?.addEventListener("abort", onAbort, { once: true });
  let head: Head;
  let first: Uint8Array;
  try {
    const answer =
      body && body.byteLength
        ? await invokeRaw("plugin:http|fetch", body, { "x-client-config": JSON.stringify(clientConfig) })
        : await invoke("plugin:http|fetch", { clientConfig });
    ({ head, first } = readAnswer(answer));
  } catch (e) {
    if (signal?.aborted) throw cancelled();
    throw e;
  } finally {
    signal?.removeEventListener("abort", onAbort);
  }
  if (signal?.aborted) {
    if (!head.end) onAbort();
    throw cancelled();
  }

  let body$: ReadableStream<Uint8Array> | null = null;
  if (!NO_BODY.has(head.status)) {
    let done = head.end;
    // The loopback response's reader while the body comes that way.
    let loopback: ReadableStreamDefaultReader<Uint8Array> | null = null;
    let holdsStream = false;
    const release = () => {
      if (holdsStream) streams--;
      holdsStream = false;
    };
    const cancelBody = () => {
      release();
      void loopback?.cancel().catch(() => {});
      if (done) return;
      done = true;
      void invoke("plugin:http|fetch_cancel_body", { rid }).catch(() => {});
    };
    // Each read gives the next bytes, if any, and whether they are the last.
    type Read = { bytes?: Uint8Array; last: boolean };
    const readCommand = async (): Promise<Read> => {
      // Until there is something to hand on: an empty chunk that is not the last says nothing.
      for (;;) {
        const chunk = toBytes(await invoke("plugin:http|fetch_read_body", { rid }));
        const last = chunk.length === 0 || chunk[chunk.length - 1] === 1;
        if (last) done = true;
        if (chunk.length > 1 || last) return { bytes: chunk.length > 1 ? chunk.subarray(0, -1) : undefined, last };
      }
    };
    const readLoopback = async (reader: ReadableStreamDefaultReader<Uint8Array>): Promise<Read> => {
      try {
        const next = await reader.read();
        if (!next.done) return { bytes: next.value, last: false };
        done = true;
        release();
        return { last: true };
      } catch (e) {
        release();
        // The host knows why the body broke off; its reason is the one to report.
        await readCommand();
        throw e;
      }
    };
    body$ = new ReadableStream<Uint8Array>({
      async start(controller) {
        if (first.byteLength) controller.enqueue(first);
        if (head.end) return controller.close();
        const opened = head.stream && streams < MAX_STREAMS ? hostBody(head.stream) : undefined;
        if (!opened) return;
        streams++;
        holdsStream = true;
        try {
          const res = await opened;
          if (res.status === 200 && res.body) loopback = res.body.getReader();
        } catch {
          // Not opened: the body is still the host's, and comes by commands.
        }
        if (!loopback) release();
      },
      async pull(controller) {
        try {
          const read = loopback ? await readLoopback(loopback) : await readCommand();
          if (read.bytes) controller.enqueue(read.bytes);
          if (read.last) controller.close();
        } catch (e) {
          controller.error(e);
          cancelBody();
        }
      },
      cancel: cancelBody,
    });
    if (!head.end) signal?.addEventListener("abort", cancelBody, { once: true });
  }

  // Response accepts statuses 200-599 only; informational ones never carry a body.
  const status = head.status >= 200 && head.status <= 599 ? head.status : 200;
  const response = new Response(body$, { status, statusText: head.statusText, headers: head.headers });
  Object.defineProperty(response, "url", { value: head.url });
  if (status !== head.status) Object.defineProperty(response, "status", { value: head.status });
  return response;
}
