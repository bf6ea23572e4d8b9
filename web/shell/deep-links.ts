// Where deep links and copied links lead. Each received URL is examined in turn; the first
// recognised one decides, except that an e-mail connect link lets the examination go on.
// Captured ids are percent-decoded and must look like ids, so a crafted link cannot smuggle
// path separators or query text into later requests.
import { parseGuestToken as parseGuestLink } from "@/calls/join";
import type { ViewParams } from "@/store/main";

export type LinkAction =
  | { kind: "guest"; token: string }
  | { kind: "view"; view: string; params: ViewParams; errorToast?: string; pendingEmailConnect?: string; pendingSocialConnect?: string };

const ID = /^[A-Za-z0-9_.:-]{1,128}$/;
const SEG = "([^/?#\\s]+)";

function decodeId(raw: string): string | null {
  let v: string;
  try {
    v = decodeURIComponent(raw);
  } catch {
    return null;
  }
  return ID.test(v) ? v : null;
}

function queryAfter(url: string, prefix: string): URLSearchParams {
  const i = url.indexOf(prefix);
  let rest = url.slice(i + prefix.length).split(/\s/)[0] ?? "";
  rest = rest.replace(/^[?#]/, "");
  return new URLSearchParams(rest);
}

const SOCIAL_REASONS: Record<string, string> = {
  access_denied: "authorisation was declined at the provider",
  user_cancelled_authorize: "authorisation was cancelled",
  invalid_callback: "the provider response was malformed",
  invalid_state: "the connect session expired — start again",
  no_accounts: "the provider returned no manageable accounts",
  exchange_failed: "the token exchange failed",
  unknown_provider: "unknown provider",
};
const GENERIC_REASON = "couldn't finish connecting — please try again";

type Pattern = { re: RegExp; make: (m: RegExpExecArray, url: string) => LinkAction | null };

const PATTERNS: Pattern[] = [
  { re: /\/join\//, make: (_m, url) => guestAction(url) },
  {
    re: new RegExp(`corvanta://code/${SEG}`),
    make: (m) => ids([m[1]], ([codeWorkspaceId]) => ({ kind: "view", view: "code-workspace", params: { codeWorkspaceId } })),
  },
  {
    re: new RegExp(`corvanta://channel/${SEG}/message/${SEG}`),
    make: (m) => ids([m[1], m[2]], ([channelId, messageId]) => ({ kind: "view", view: "channel", params: { channelId, messageId } })),
  },
  {
    re: new RegExp(`corvanta://project/${SEG}/task/${SEG}`),
    make: (m) => ids([m[1], m[2]], ([projectId, taskId]) => ({ kind: "view", view: "project", params: { projectId, taskId } })),
  },
  {
    re: new RegExp(`corvanta://project/${SEG}/qa/${SEG}`),
    make: (m) => ids([m[1], m[2]], ([projectId, qaBugId]) => ({ kind: "view", view: "qa", params: { projectId, qaBugId } })),
  },
  {
    re: new RegExp(`corvanta://canvas/${SEG}/comment/${SEG}`),
    make: (m) => ids([m[1], m[2]], ([canvasId, commentId]) => ({ kind: "view", view: "canvas-board", params: { canvasId, commentId } })),
  },
  {
    re: /corvanta:\/\/hrms\/integrations/,
    make: (_m, url) => {
      const q = queryAfter(url, "corvanta://hrms/integrations");
      const action: LinkAction = { kind: "view", view: "settings", params: { settingsSection: "migration" } };
      if (q.get("status") === "error") action.errorToast = "HRMS provider connect failed: " + (q.get("reason") || GENERIC_REASON) + ".";
      return action;
    },
  },
  {
    re: /corvanta:\/\/email\/connect/,
    make: (_m, url) => {
      const connect = queryAfter(url, "corvanta://email/connect").get("connect");
      return { kind: "view", view: "email", params: { emailTab: "accounts" }, ...(connect ? { pendingEmailConnect: connect } : {}) };
    },
  },
  {
    re: /corvanta:\/\/social\/connect/,
    make: (_m, url) => {
      const q = queryAfter(url, "corvanta://social/connect");
      const action: LinkAction = { kind: "view", view: "social", params: { socialTab: "accounts" } };
      const status = q.get("status");
      if (status === "select" && q.get("connect")) action.pendingSocialConnect = q.get("connect")!;
      if (status === "error") action.errorToast = "Social account connect failed: " + (SOCIAL_REASONS[q.get("reason") ?? ""] ?? GENERIC_REASON) + ".";
      return action;
    },
  },
];

function guestAction(url: string): LinkAction | null {
  const token = parseGuestLink(url);
  return token ? { kind: "guest", token } : null;
}

function ids(raw: Array<string | undefined>, make: (v: string[]) => LinkAction): LinkAction | null {
  const decoded = raw.map((r) => (r === undefined ? null : decodeId(r)));
  if (decoded.some((d) => d === null)) return null;
  return make(decoded as string[]);
}

/** The actions a list of received URLs asks for, in order. */
export function resolveDeepLinks(links: string | string[]): LinkAction[] {
  const list = Array.isArray(links) ? links : [links];
  const out: LinkAction[] = [];
  for (const url of list) {
    if (typeof url !== "string") continue;
    for (const p of PATTERNS) {
      const m = p.re.exec(url);
      if (!m) continue;
      const action = p.make(m, url);
      if (!action) break;
      out.push(action);
      if (action.kind === "view" && action.view === "email") break;
      return out;
    }
  }
  return out;
}
