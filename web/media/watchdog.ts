// The offer watchdog's decision at each tick: an offer unanswered for 5 s is rolled back and sent
// again; the 4th expiry in a row reconnects instead.
import { OFFER_TIMEOUT_MS, WATCHDOG_RECONNECT_AT } from "./constants";

export interface WatchdogState {
  offerSentAt: number | null;
  rollbacks: number;
}

export type WatchdogAction = "none" | "rollback" | "reconnect";

export function watchdogTick(s: WatchdogState, signalingState: string, now: number): WatchdogAction {
  if (signalingState !== "have-local-offer") {
    s.offerSentAt = null;
    s.rollbacks = 0;
    return "none";
  }
  if (s.offerSentAt === null || now - s.offerSentAt < OFFER_TIMEOUT_MS) return "none";
  s.rollbacks++;
  if (s.rollbacks >= WATCHDOG_RECONNECT_AT) {
    s.rollbacks = 0;
    s.offerSentAt = null;
    return "reconnect";
  }
  s.offerSentAt = now;
  return "rollback";
}
