// What the join dialog makes of pasted text: a guest link or token, a join code, or a meeting id.
const TOKEN = /^[A-Za-z0-9_-]+\.\d+\.[a-f0-9]{64}$/;

/** The guest token of a link holding "/join/" + token, or of a bare token; else null. */
export function parseGuestToken(text: string): string | null {
  const t = text.trim();
  const i = t.indexOf("/join/");
  let candidate = t;
  if (i >= 0) {
    const rest = t.slice(i + "/join/".length);
    candidate = rest.split(/[/?#]/)[0] ?? "";
    try {
      candidate = decodeURIComponent(candidate);
    } catch {
      return null;
    }
  }
  return TOKEN.test(candidate) ? candidate : null;
}

export type JoinTarget = { kind: "guest"; token: string } | { kind: "code"; code: string; id: string } | { kind: "id"; id: string };

/** Guest token first; then a code (blanks and hyphens out, upper case, 6–10 of A–Z and 2–9); else an id. */
export function parseJoinText(text: string): JoinTarget | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const token = parseGuestToken(trimmed);
  if (token) return { kind: "guest", token };
  const code = trimmed.replace(/[\s-]/g, "").toUpperCase();
  if (/^[A-Z2-9]{6,10}$/.test(code)) return { kind: "code", code, id: trimmed };
  return { kind: "id", id: trimmed };
}

/** The meeting id inside a guest token: its first part, base64url; "" when unreadable. */
export function meetingIdOfToken(token: string): string {
  const part = (token.split(".")[0] ?? "").replace(/-/g, "+").replace(/_/g, "/");
  try {
    return new TextDecoder().decode(Uint8Array.from(atob(part + "===".slice((part.length + 3) % 4)), (c) => c.charCodeAt(0)));
  } catch {
    return "";
  }
}
