// The one transport of the REST client: the host's HTTP bridge. Outside the host there is none and
// every request fails as a network failure. Tests replace it with setTransport.
import { isNativeHost } from "@/native/ipc";
import { hostFetch } from "@/native/http";
import { serviceProfile } from "@/native/test-settings";

export type Transport = (url: string, init: RequestInit) => Promise<Response>;

const defaultTransport: Transport = (url, init) => {
  if (!isNativeHost()) return Promise.reject(new TypeError("no host transport"));
  return hostFetch(url, init);
};

let transport: Transport = defaultTransport;

export function send(url: string, init: RequestInit): Promise<Response> {
  return transport(url, init);
}

export function setTransport(t: Transport | null): void {
  transport = t ?? defaultTransport;
}

export function apiBase(): string {
  return serviceProfile().appHttpOrigin.replace(/\/$/, "");
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Retry-After in ms when it is a finite number of seconds above 0, capped; else null. */
export function retryAfterMs(header: string | null, cap = 15_000): number | null {
  if (header == null || header.trim() === "") return null;
  const secs = Number(header);
  if (!Number.isFinite(secs) || secs <= 0) return null;
  return Math.min(secs * 1000, cap);
}
