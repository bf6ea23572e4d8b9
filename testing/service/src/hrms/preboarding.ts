// Preboarding: the checklist a hired candidate works through before his first day, with the tasks of
// the candidate, HR and IT, their attachments, block / unblock / cancel, and the candidate portal
// reached through a signed link (HMAC with a key made per run, expiring after 14 days). The
// signature travels after "#" and in a header, so it never reaches the request log.
import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller } from "./access.ts";
import { hrChanged } from "./events.ts";
import { addDays, caseOf, employeeOf, employeeRef, invalid, taskOf, today, visibleCase } from "./lifecycle.ts";
import type { HrData, LifecycleRecord, LifecycleTask } from "./records.ts";
import { hrData } from "./store.ts";

const VIEW = "hrms.preboarding.view";
const MANAGE = "hrms.preboarding.manage";
export const LINK_DAYS = 14;
const OPEN = ["in_progress", "blocked"];

export interface PreboardingInstance extends LifecycleRecord {
  candidateName: string | null;
  candidateEmail: string | null;
  startedAt: string;
  completedAt: string | null;
  applicationId?: string | null;
}

const instances = (d: HrData) => d.preboarding as PreboardingInstance[];

/** The checklist every preboarding starts with: each category once, due from the hiring day. */
export const PREBOARDING_CHECKLIST: Array<[string, string, "employee" | "hr" | "it", number]> = [
  ["Fill in personal details", "personal_info", "employee", 2],
  ["Upload ID and certificates", "documents", "employee", 3],
  ["Share bank account details", "bank_details", "employee", 3],
  ["Submit tax declaration", "tax_details", "employee", 5],
  ["Add an emergency contact", "emergency_contact", "employee", 5],
  ["Accept company policies", "policy_acceptance", "employee", 6],
  ["Sign the offer letter", "e_signature", "employee", 2],
  ["Run background verification", "background_verification", "hr", 7],
  ["Order laptop and peripherals", "equipment_request", "it", 7],
  ["Prepare accounts and mailbox", "account_preparation", "it", 10],
];

export function openPreboarding(
  ctx: Ctx,
  orgId: string,
  who: { candidateName: string | null; candidateEmail: string | null; applicationId: string | null; employeeId: string | null },
): PreboardingInstance {
  const day = today(ctx, orgId);
  const x: PreboardingInstance = {
    id: newId(),
    organisationId: orgId,
    status: "in_progress",
    startedAt: now(),
    completedAt: null,
    createdAt: now(),
    ...who,
    tasks: PREBOARDING_CHECKLIST.map(([title, category, assigneeRole, due]) => ({
      id: newId(),
      title,
      category,
      assigneeRole,
      dueDate: addDays(day, due),
      status: "pending",
      completedAt: null,
      completedBy: null,
      metadata: { attachments: [] },
    })),
  };
  instances(hrData(ctx)).push(x);
  hrChanged(ctx, orgId, "preboarding.created", x.id);
  return x;
}

const view = (d: HrData, x: PreboardingInstance) => ({ ...x, employee: employeeRef(d, x.employeeId) });

/** Done when nothing is left pending or blocked. */
function settle(x: PreboardingInstance): void {
  if (x.tasks.length && x.tasks.every((t) => t.status === "completed" || t.status === "skipped")) {
    x.status = "completed";
    x.completedAt = now();
  }
}

function tick(x: PreboardingInstance, t: LifecycleTask, status: "completed" | "pending", by: string): void {
  t.status = status;
  t.completedAt = status === "completed" ? now() : null;
  t.completedBy = status === "completed" ? by : null;
  settle(x);
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);
  // Made once per run: links of an earlier run, or made up, are refused.
  const key = randomBytes(32);
  const sign = (id: string, expires: number) => createHmac("sha256", key).update(`${id}.${expires}`).digest("base64url");

  r.get("/hrms/preboarding", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    const status = req.query.get("status");
    const d = D();
    res.json(
      instances(d)
        .filter((x) => visibleCase(d, c, x) && (!status || x.status === status))
        .map((x) => view(d, x)),
    );
  });

  // A manager, or the joiner himself once his record is linked to his login.
  r.post("/hrms/preboarding/:id/tasks/:taskId", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const d = D();
    const x = instances(d).find((y) => y.id === req.params.id && y.organisationId === c.orgId);
    const joiner = !!x?.employeeId && employeeOf(d, x.employeeId)?.userId === c.user.id;
    if (!x || (!joiner && !(holds(ctx, c, VIEW) && visibleCase(d, c, x)))) return res.error(404, "Preboarding not found", "NOT_FOUND");
    if (!joiner && !holds(ctx, c, MANAGE)) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    const t = taskOf(x, res, req.params.taskId);
    if (!t) return;
    const status = req.body?.status;
    if (status !== "completed" && status !== "pending") return invalid(res, "status must be completed or pending");
    if (!OPEN.includes(x.status)) return res.error(409, "This preboarding is not in progress", "CONFLICT");
    tick(x, t, status, c.user.id);
    hrChanged(ctx, c.orgId, "preboarding.task", x.id);
    res.json(view(d, x));
  });

  r.post("/hrms/preboarding/:id/share-link", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const x = caseOf(ctx, c, res, instances(D()), req.params.id, "Preboarding");
    if (!x) return;
    if (!OPEN.includes(x.status)) return res.error(409, "Portal links can only be shared while the checklist is in progress", "CONFLICT");
    const expires = Date.now() + LINK_DAYS * 86_400_000;
    const origin = `http://${req.headers.host ?? "localhost"}`;
    res.json({ url: `${origin}/portal/preboarding/${x.id}?expires=${expires}#sig=${sign(x.id, expires)}`, expiresAt: new Date(expires).toISOString() });
  });

  r.post("/hrms/preboarding/:id/:action", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const x = caseOf(ctx, c, res, instances(D()), req.params.id, "Preboarding");
    if (!x) return;
    const moves: Record<string, [string[], string]> = {
      block: [["in_progress"], "blocked"],
      unblock: [["blocked"], "in_progress"],
      cancel: [OPEN, "cancelled"],
    };
    const move = moves[req.params.action ?? ""];
    if (!move) return invalid(res, "action must be block, unblock or cancel");
    if (!move[0].includes(x.status)) return res.error(409, `A ${x.status} preboarding cannot be moved to ${move[1]}`, "CONFLICT");
    x.status = move[1];
    hrChanged(ctx, c.orgId, "preboarding.status", x.id);
    res.json(view(D(), x));
  });

  // The candidate portal: a page that reads the signature after "#" and asks the checklist with it.
  const portalCase = (id: string | undefined, expiresRaw: string | null, sig: unknown) => {
    const expires = Number(expiresRaw);
    const x = instances(D()).find((y) => y.id === id);
    if (!x || !Number.isFinite(expires) || typeof sig !== "string" || !sig) return undefined;
    const want = Buffer.from(sign(x.id, expires));
    const got = Buffer.from(sig);
    if (want.length !== got.length || !timingSafeEqual(want, got) || Date.now() > expires) return undefined;
    return x;
  };
  r.get("/portal/preboarding/:id", (_req, res) => {
    res.send(
      `<!doctype html><html><head><meta charset="utf-8"><title>Your preboarding</title></head><body><h1>Your preboarding</h1><ul id="tasks"></ul><script>
const sig = new URLSearchParams(location.hash.slice(1)).get("sig") || "";
fetch(location.pathname + "/checklist" + location.search, { headers: { "x-portal-signature": sig } }).then((r) => r.ok ? r.json() : Promise.reject(r.status)).then((x) => {
  for (const t of x.tasks) { const li = document.createElement("li"); li.textContent = t.title + " — " + t.status; document.getElementById("tasks").append(li); }
}).catch(() => { document.body.append("This link has expired or is not valid."); });
</script></body></html>`,
      "text/html; charset=utf-8",
    );
  });
  r.get("/portal/preboarding/:id/checklist", (req, res) => {
    const x = portalCase(req.params.id, req.query.get("expires"), req.headers["x-portal-signature"]);
    if (!x) return res.error(403, "This link has expired or is not valid", "LINK_INVALID");
    res.json({ candidateName: x.candidateName, status: x.status, tasks: x.tasks.filter((t) => t.assigneeRole === "employee") });
  });
  r.post("/portal/preboarding/:id/tasks/:taskId", (req, res) => {
    const x = portalCase(req.params.id, req.query.get("expires"), req.headers["x-portal-signature"]);
    if (!x) return res.error(403, "This link has expired or is not valid", "LINK_INVALID");
    const t = x.tasks.find((y) => y.id === req.params.taskId && y.assigneeRole === "employee");
    if (!t) return res.error(404, "Task not found", "NOT_FOUND");
    if (!OPEN.includes(x.status)) return res.error(409, "This preboarding is not in progress", "CONFLICT");
    tick(x, t, req.body?.status === "pending" ? "pending" : "completed", `guest:${x.candidateEmail ?? "candidate"}`);
    hrChanged(ctx, x.organisationId, "preboarding.task", x.id);
    res.json({ status: x.status, tasks: x.tasks.filter((y) => y.assigneeRole === "employee") });
  });
}
