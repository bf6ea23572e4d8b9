// The single error type of the REST client and the wording that turns any failure into a text a
// user can act on. Technical texts (stack traces, status lines, addresses, HTML) never reach the
// screen: they give way to the status message or the caller's fallback.

export class ApiError extends Error {
  status: number;
  rawMessage: string;
  code?: string;

  constructor(status: number, rawMessage: string, code?: string, message?: string) {
    super(message ?? wordApiError(status, rawMessage));
    this.name = "ApiError";
    this.status = status;
    this.rawMessage = rawMessage;
    if (code !== undefined) this.code = code;
  }
}

export const DEFAULT_FALLBACK = "Something went wrong. Please try again.";
export const NO_NETWORK = "Can't reach the server — check your connection and try again.";

const MESSAGE_TABLE: Array<[RegExp, string]> = [
  [
    /access has been revoked|account.*(inactive|revoked|disabled)|user.*(inactive|revoked|disabled)/i,
    "Your access has been revoked. Contact your administrator.",
  ],
  [/invalid credentials/i, "Incorrect email or password. If you were invited, use the temporary password from your invite email."],
  [/current password is incorrect/i, "The password you entered is incorrect."],
  [/email already in use|already registered/i, "An account with this email already exists — try signing in instead."],
  [/invalid or expired (reset code|otp|code|token)/i, "That code is invalid or has expired — request a new one."],
  [/password must (be at least|be longer than or equal to|contain at least) 12/i, "Password must be at least 12 characters."],
  [/must be an email|invalid email/i, "Enter a valid email address."],
  [/no employee record/i, "Request HR to add your employee details to access this feature."],
  [/forbidden|insufficient (permissions?|rights)|permission denied|access denied|not (a )?member of/i, "You don't have permission to do that."],
  [/^unauthorized$/i, "Your session has expired — please sign in again."],
  [/jwt expired|token (is )?expired|session (has )?expired/i, "Your session has expired — please sign in again."],
  [/too many requests|rate limit|throttl/i, "Too many attempts — please try again in a moment."],
  [/payload too large|entity too large|file (is )?too large|exceeds? the (maximum|max)( allowed)? (file )?size/i, "That file is too large to upload."],
  [/unsupported (media|file) type|file type (is )?not (allowed|supported)/i, "That file type isn't supported."],
  [/employee.*email.*already exists/i, "An employee with this email already exists."],
  [/duplicate key|unique constraint|already (exists|taken|in use)/i, "That already exists — try a different value."],
  [/\b(peer|target) not (found|in a room|in the same room)\b|peer has no connection/i, "The call connection was lost — please leave and rejoin the meeting."],
];

const DEVICE_ERRORS: Record<string, string> = {
  NotAllowedError: "Permission was denied. Check that the app is allowed to use your camera and microphone in system settings.",
  NotFoundError: "No camera or microphone was found — check that your device is connected.",
  DevicesNotFoundError: "No camera or microphone was found — check that your device is connected.",
  NotReadableError: "The camera or microphone is already in use by another app. Close it and try again.",
  TrackStartError: "The camera or microphone is already in use by another app. Close it and try again.",
  OverconstrainedError: "The selected camera or microphone isn't available — try a different device.",
  SecurityError: "This action needs a secure connection.",
  TimeoutError: "That took too long — please try again.",
  NetworkError: NO_NETWORK,
};

const TECHNICAL: RegExp[] = [
  /\bstatus(code)?\s*[:=]?\s*\d{3}\b|\berror\s+\d{3}\b|\b\d{3}\s+(error|response)\b/i,
  /request failed/i,
  /failed to fetch|network ?error|econn\w*|enotfound|etimedout|eai_again|enoent|eacces|eperm|socket hang up|getaddrinfo|load failed|network connection was lost/i,
  /cannot (post|get|put|patch|delete|head|options)\b/i,
  /timed? ?out|upstream|nginx|bad gateway|service unavailable|gateway timeout|\(\d{3}\)/i,
  /<\/?(html|body|head|div|p|span|pre|h[1-6])\b[^>]*>|<!doctype/i,
  /syntaxerror|typeerror|referenceerror|rangeerror|unexpected token|unexpected end of (json|input)|json\.parse|did not match the expected pattern/i,
  /cannot read (propert|method)|undefined is not|null is not|is not a function|is not defined/i,
  /websocket|rtcpeer|signalingstate|\bsdp\b|ice ?(candidate|server|restart)|dtls|ssl role|\bsfu\b/i,
  /https?:\/\/|localhost:\d|127\.0\.0\.1|0\.0\.0\.0/i,
  /\{"?[a-z_]+"?\s*:/i,
  /^\s*(uncaught\s+)?\w*(error|exception):/i,
  /^\s*at\s+[\w$.<>]+\.[\w$.<>]*\s*\(/im,
  /\[object object\]/i,
  /\w+\.(ts|tsx|js|jsx|rs|go|py|java|cpp):\d+/,
  /0x[0-9a-f]{4,}/i,
  /traceback|stack ?trace|core dumped|segfault/i,
];

export function isTechnical(text: string): boolean {
  return text.length > 180 || TECHNICAL.some((re) => re.test(text));
}

const FIELD = "([\\w ]+?)";
const VALIDATION_RULES: Array<[RegExp, (m: RegExpExecArray) => string]> = [
  [new RegExp(`^${FIELD} should not be empty$`, "i"), (m) => `${m[1]} is required`],
  [new RegExp(`^${FIELD} must be longer than or equal to (\\d+) characters$`, "i"), (m) => `${m[1]} must be at least ${m[2]} characters`],
  [new RegExp(`^${FIELD} must be shorter than or equal to (\\d+) characters$`, "i"), (m) => `${m[1]} must be at most ${m[2]} characters`],
  [new RegExp(`^${FIELD} must be (an? email|a valid email)$`, "i"), () => "Enter a valid email address"],
  [new RegExp(`^${FIELD} must be an? \\w+$`, "i"), (m) => `${m[1]} is invalid`],
  [new RegExp(`^${FIELD} should not exist$`, "i"), () => ""],
  [/^property \w+ should not exist$/i, () => ""],
];

function rewritePart(part: string): string {
  for (const [re, fn] of VALIDATION_RULES) {
    const m = re.exec(part);
    if (m) return fn(m);
  }
  return part;
}

/** The cleaned, user-ready form of a server text, or null when it is unusable. */
export function cleanText(text: string): string | null {
  const collapsed = text.replace(/\s+/g, " ").trim();
  if (!collapsed || isTechnical(collapsed)) return null;
  let out: string;
  if (collapsed.includes(", ")) {
    out = collapsed
      .split(", ")
      .map((p) => rewritePart(p.trim()))
      .filter((p) => p !== "")
      .join("; ");
  } else {
    out = rewritePart(collapsed);
  }
  out = out.trim();
  if (!out || isTechnical(out)) return null;
  out = out[0]!.toUpperCase() + out.slice(1);
  if (!/[.!?…]$/.test(out)) out += ".";
  return out;
}

export function statusMessage(status: number): string {
  if (status === 0) return NO_NETWORK;
  if (status === 400 || status === 422) return "Please check the details and try again.";
  if (status === 401) return "Your session has expired — please sign in again.";
  if (status === 403) return "You don't have permission to do that.";
  if (status === 404) return "We couldn't find that — it may have been removed.";
  if (status === 409) return "That conflicts with something that already exists.";
  if (status === 413) return "That file is too large to upload.";
  if (status === 415) return "That file type isn't supported.";
  if (status === 429) return "Too many attempts — please try again in a moment.";
  if (status >= 500) return "Something went wrong on our end — please try again in a moment.";
  return DEFAULT_FALLBACK;
}

function tableMessage(text: string): string | null {
  for (const [re, msg] of MESSAGE_TABLE) if (re.test(text)) return msg;
  return null;
}

export function wordApiError(status: number, text: string): string {
  return tableMessage(text) ?? cleanText(text) ?? statusMessage(status);
}

// Every sentence the wording itself produces. Such a text is final: cleaning it again would treat
// its commas as a list of service messages.
const WORDED = new Set<string>([
  ...MESSAGE_TABLE.map(([, msg]) => msg),
  ...Object.values(DEVICE_ERRORS),
  ...[0, 400, 401, 403, 404, 409, 413, 415, 429, 500].map(statusMessage),
  DEFAULT_FALLBACK,
]);

/** User-readable text for any thrown value. */
export function friendlyAuthMessage(value: unknown, fallback = ""): string {
  // An ApiError was worded when it was made.
  if (value instanceof ApiError && value.message) return value.message;
  let text = "";
  if (value instanceof Error && value.message) text = value.message;
  else if (typeof value === "string") text = value;
  else if (value && typeof value === "object" && typeof (value as { message?: unknown }).message === "string") text = (value as { message: string }).message;
  if (value instanceof Error && DEVICE_ERRORS[value.name]) return DEVICE_ERRORS[value.name]!;
  if (WORDED.has(text)) return text;
  const fromTable = tableMessage(text);
  if (fromTable) return fromTable;
  const cleaned = cleanText(text);
  if (cleaned) return cleaned;
  const status = value && typeof value === "object" ? (value as { status?: unknown }).status : undefined;
  if (typeof status === "number") return statusMessage(status);
  return fallback || DEFAULT_FALLBACK;
}

export const errorMessage = friendlyAuthMessage;
