// Test-only control API under /__control: reset, scripted faults, request log, clock knobs and
// read access to what the double "sent" (reset codes, TOTP codes of seeded users).
import type { Ctx } from "../context.ts";
import { findUserByEmail } from "../store.ts";
import { totp } from "../lib/totp.ts";
import { outbox } from "../outbox.ts";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  // Body (optional): {keepSessions: true} keeps issued sessions valid across the reset.
  r.post("/__control/reset", (req, res) => {
    ctx.reset({ keepSessions: req.body?.keepSessions === true });
    res.json({ ok: true });
  });
  r.get("/__control/seed", (_req, res) => res.json(seedView(ctx)));

  // Body: {path, method?, kind: "drop"|"status"|"delay", status?, body?, headers?, delayMs?, times?}
  r.post("/__control/faults", (req, res) => {
    const b = req.body ?? {};
    if (typeof b.path !== "string" || !["drop", "status", "delay"].includes(b.kind)) {
      return res.error(400, "path and kind (drop, status, delay) are required", "BAD_FAULT");
    }
    const f = ctx.control.addFault({
      path: b.path,
      method: typeof b.method === "string" ? b.method : undefined,
      kind: b.kind,
      status: typeof b.status === "number" ? b.status : undefined,
      body: b.body,
      headers: b.headers && typeof b.headers === "object" ? b.headers : undefined,
      delayMs: typeof b.delayMs === "number" ? b.delayMs : undefined,
      times: typeof b.times === "number" ? b.times : undefined,
    });
    res.json(f, 201);
  });
  r.get("/__control/faults", (_req, res) => res.json(ctx.control.listFaults()));
  r.delete("/__control/faults", (_req, res) => {
    ctx.control.clearFaults();
    res.json({ ok: true });
  });

  r.get("/__control/requests", (req, res) => {
    const since = Number(req.query.get("since") ?? 0);
    const path = req.query.get("path");
    res.json(ctx.control.log.filter((e) => e.seq > since && (!path || e.path === path || (path.endsWith("*") && e.path.startsWith(path.slice(0, -1))))));
  });
  r.delete("/__control/requests", (_req, res) => {
    ctx.control.log = [];
    res.json({ ok: true });
  });

  // {accessTtl?: seconds, expireAccessTokens?: true} — the second makes every issued access token
  // invalid at once (refresh tokens stay good), as a server-side expiry would.
  r.post("/__control/sessions", (req, res) => {
    const b = req.body ?? {};
    if (typeof b.accessTtl === "number" && b.accessTtl > 0) ctx.sessions.accessTtl = b.accessTtl;
    if (b.expireAccessTokens === true) ctx.sessions.generation++;
    if (b.revokeAll === true) for (const id of [...ctx.sessions.sessions.keys()]) ctx.sessions.revokeSession(id);
    res.json({ accessTtl: ctx.sessions.accessTtl, sessions: ctx.sessions.sessions.size });
  });

  r.get("/__control/reset-code", (req, res) => {
    const code = ctx.store.resetCodes.get((req.query.get("email") ?? "").toLowerCase());
    if (!code) return res.error(404, "No reset code for that email", "NOT_FOUND");
    res.json({ code });
  });

  // Current TOTP code of a user's enrolled (or pending) secret, for tests that enrol in the UI.
  r.get("/__control/totp", (req, res) => {
    const u = findUserByEmail(ctx.store, req.query.get("email") ?? "");
    const secret = u?.mfaSecret ?? u?.pendingMfaSecret;
    if (!secret) return res.error(404, "No TOTP secret for that email", "NOT_FOUND");
    res.json({ code: totp(secret), secret });
  });

  // Mail the double sent (invitations, temporary passwords, test mails), oldest first; filters
  // `to` (any letter case) and `kind`.
  r.get("/__control/outbox", (req, res) => {
    res.json(outbox(ctx).list({ to: req.query.get("to") ?? undefined, kind: req.query.get("kind") ?? undefined }));
  });
  r.delete("/__control/outbox", (_req, res) => {
    outbox(ctx).clear();
    res.json({ ok: true });
  });
  // {fails: boolean}: the organisations' own mail servers refuse (or take again) every test mail.
  r.post("/__control/outbox/mail-server", (req, res) => {
    outbox(ctx).setServerFails(req.body?.fails === true);
    res.json({ fails: outbox(ctx).serverFails() });
  });

  r.get("/__control/users", (req, res) => {
    const u = findUserByEmail(ctx.store, req.query.get("email") ?? "");
    if (!u) return res.error(404, "No such user", "NOT_FOUND");
    const { passwordHash: _p, recoveryCodeHashes, mfaSecret: _s, pendingMfaSecret: _ps, ...rest } = u;
    res.json({ ...rest, recoveryCodesLeft: recoveryCodeHashes.length });
  });
}

function seedView(ctx: Ctx) {
  return {
    organisations: [...ctx.store.organisations.values()].map((o) => ({ id: o.id, name: o.name, slug: o.slug })),
    users: [...ctx.store.users.values()].map((u) => ({ id: u.id, email: u.email })),
    workspaces: [...ctx.store.workspaces.values()].map((w) => ({ id: w.id, name: w.name, organisationId: w.organisationId })),
    channels: [...ctx.store.channels.values()].map((c) => ({ id: c.id, name: c.name, type: c.type, organisationId: c.organisationId })),
  };
}
