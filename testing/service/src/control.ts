// Test-only control surface: scripted faults and a request log. Faults are matched in the order
// they were added; each has a remaining count (times) after which it is dropped.
export type FaultKind = "drop" | "status" | "delay";

export interface Fault {
  id: number;
  method?: string;
  /** Exact path, or a prefix when it ends with "*". */
  path: string;
  kind: FaultKind;
  status?: number;
  body?: unknown;
  headers?: Record<string, string>;
  /** Delay before answering (kind "delay", or before any other kind). */
  delayMs?: number;
  /** How many requests the fault applies to; absent = until cleared. */
  times?: number;
  /** How many requests it has applied to. */
  hits: number;
}

export interface LoggedRequest {
  seq: number;
  method: string;
  path: string;
  query: string;
  /** Header names present, plus the values of headers that carry no secret. */
  headers: Record<string, string>;
  /** "Bearer" when an authorization header was sent, user id when it was valid. */
  auth: { scheme: string | null; userId: string | null };
  status: number;
  fault: string | null;
}

// Header values kept in the log; anything else is reduced to "(present)".
const VISIBLE = new Set(["host", "accept", "content-type", "x-organisation-id", "x-device-name", "retry-after", "user-agent"]);

export class Control {
  private faults: Fault[] = [];
  private nextId = 1;
  private seq = 0;
  log: LoggedRequest[] = [];

  addFault(f: Omit<Fault, "id" | "hits">): Fault {
    const fault: Fault = { ...f, id: this.nextId++, hits: 0 };
    this.faults.push(fault);
    return fault;
  }

  clearFaults(): void {
    this.faults = [];
  }

  listFaults(): Fault[] {
    return this.faults.map((f) => ({ ...f }));
  }

  /** The fault applying to this request, consuming one use of it. */
  take(method: string, path: string): Fault | undefined {
    const i = this.faults.findIndex((f) => matches(f, method, path));
    if (i < 0) return undefined;
    const f = this.faults[i]!;
    f.hits++;
    if (f.times !== undefined && f.hits >= f.times) this.faults.splice(i, 1);
    return f;
  }

  record(entry: Omit<LoggedRequest, "seq">): void {
    this.log.push({ ...entry, seq: ++this.seq });
    if (this.log.length > 5000) this.log.splice(0, this.log.length - 5000);
  }

  reset(): void {
    this.faults = [];
    this.log = [];
  }
}

function matches(f: Fault, method: string, path: string): boolean {
  if (f.method && f.method.toUpperCase() !== method) return false;
  if (f.path.endsWith("*")) return path.startsWith(f.path.slice(0, -1));
  return f.path === path;
}

export function loggableHeaders(h: Record<string, string | string[] | undefined>): Record<string, string> {
  const out: Record<string, string> = {};
  for (const [k, v] of Object.entries(h)) {
    if (v === undefined) continue;
    out[k] = VISIBLE.has(k) ? (Array.isArray(v) ? v.join(", ") : v) : "(present)";
  }
  return out;
}
