// HTTP transport of the REST client inside the host: every request goes through the host's HTTP
// client bridge and comes back as a fetch-like Response whose body is read on demand.
import { invoke } from "./ipc";

export interface HostFetchInit extends RequestInit {
  maxRedirections?: number;
  connectTimeout?: number;
  proxy?: unknown;
  danger?: unknown;
}

interface FetchSendAnswer {
  status: number;
  statusText: string;
  url: string;
  headers: Array<[string, string]>;
  rid: number;
}

const NO_BODY = new Set([101, 103, 204, 205, 304]);

function cancelled(): Error {
  return new Error("Request cancelled");
}

function toBytes(answer: unknown): Uint8Array {
  if (answer instanceof Uint8Array) return answer;
  if (answer instanceof ArrayBuffer) return new Uint8Array(answer);
  if (Array.isArray(answer)) return Uint8Array.from(answer as number[]);
  throw new Error("unexpected body chunk from the host");
}

export async function hostFetch(input: string | URL, init: HostFetchInit = {}): Promise<Response> {
  const { maxRedirections, connectTimeout, proxy, danger, ...rest } = init;
  const signal = rest.signal ?? undefined;
  if (signal?.aborted) throw cancelled();

  const request = new Request(input, rest);
  const buffer = await request.arrayBuffer();
  const data = buffer.byteLength ? Array.from(new Uint8Array(buffer)) : null;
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

  const rid = await invoke<number>("plugin:http|fetch", {
    clientConfig: { method: request.method, url: request.url, headers, data, maxRedirections, connectTimeout, proxy, danger },
  });

  const onAbort = () => void invoke("plugin:http|fetch_cancel", { rid }).catch(() => {});
  signal?.addEventListener("abort", onAbort, { once: true });
  let sent: FetchSendAnswer;
  try {
    sent = await invoke<FetchSendAnswer>("plugin:http|fetch_send", { rid });
  } catch (e) {
    if (signal?.aborted) throw cancelled();
    throw e;
  } finally {
    signal?.removeEventListener("abort", onAbort);
  }
  if (signal?.aborted) throw cancelled();

  const bodyRid = sent.rid;
  const cancelBody = () => void invoke("plugin:http|fetch_cancel_body", { rid: bodyRid }).catch(() => {});
  let body: ReadableStream<Uint8Array> | null = null;
  if (!NO_BODY.has(sent.status)) {
    body = new ReadableStream<Uint8Array>({
      async pull(controller) {
        try {
          const chunk = toBytes(await invoke("plugin:http|fetch_read_body", { rid: bodyRid }));
          if (chunk.length === 0 || chunk[chunk.length - 1] === 1) {
            if (chunk.length > 1) controller.enqueue(chunk.slice(0, -1));
            controller.close();
            return;
          }
          controller.enqueue(chunk.slice(0, -1));
        } catch (e) {
          controller.error(e);
          cancelBody();
        }
      },
      cancel: cancelBody,
    });
    signal?.addEventListener("abort", cancelBody, { once: true });
  }

  // Response accepts statuses 200-599 only; informational ones never carry a body.
  const status = sent.status >= 200 && sent.status <= 599 ? sent.status : 200;
  const response = new Response(body, { status, statusText: sent.statusText, headers: sent.headers });
  Object.defineProperty(response, "url", { value: sent.url });
  if (status !== sent.status) Object.defineProperty(response, "status", { value: sent.status });
  return response;
}
