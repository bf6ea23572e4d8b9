// The zip guard's count, away from the page: the worker inflates and counts, then answers once.
import { Inflate } from "fflate";
import { inflateCounted, ZipRefused, type GuardAnswer } from "./zip-guard";

self.onmessage = (e: MessageEvent<{ bytes: Uint8Array; limit: number }>) => {
  let answer: GuardAnswer;
  try {
    const steps = inflateCounted(Inflate, e.data.bytes, e.data.limit);
    let r = steps.next();
    while (!r.done) r = steps.next();
    answer = { ok: true, total: r.value };
  } catch (err) {
    answer = { ok: false, reason: err instanceof ZipRefused ? err.reason : "failed" };
  }
  self.postMessage(answer);
};
