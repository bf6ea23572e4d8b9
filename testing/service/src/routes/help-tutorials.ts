// Tutorials: the catalogue with each caller's progress and counts, the detail by slug, start,
// progress, completion, feedback, events and the how-to assistant. Events and feedback are kept
// for tests (GET /__control/tutorials).
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, now, type User } from "../store.ts";
import { SEED_TUTORIALS, type SeedTutorial } from "../help-seed.ts";

type Status = "not_started" | "in_progress" | "completed" | "dismissed";

interface Progress {
  status: Status;
  currentStep: number;
  completedSteps: number[];
  lastViewedAt: string | null;
  completedAt: string | null;
}

interface Recorded {
  userId: string;
  tutorialId?: string;
  body: Record<string, unknown>;
}

const STATUSES: Status[] = ["not_started", "in_progress", "completed", "dismissed"];

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const progress = new Map<string, Progress>();
  const events: Recorded[] = [];
  const feedback: Recorded[] = [];
  // Tutorials changed since a member completed them (set by a control route).
  const changedAt = new Map<string, string>();
  // Tutorials a test or benchmark adds to the seeded ones.
  const added: SeedTutorial[] = [];
  const all = () => (added.length ? [...SEED_TUTORIALS, ...added] : SEED_TUTORIALS);
  ctx.onReset(() => {
    added.length = 0;
    progress.clear();
    events.length = 0;
    feedback.length = 0;
    changedAt.clear();
  });

  const keyOf = (u: User, t: SeedTutorial) => `${u.id}|${t.id}`;
  const progressOf = (u: User, t: SeedTutorial): Progress =>
    progress.get(keyOf(u, t)) ?? { status: "not_started", currentStep: 0, completedSteps: [], lastViewedAt: null, completedAt: null };
  const save = (u: User, t: SeedTutorial, p: Progress) => progress.set(keyOf(u, t), p);

  const entry = (u: User, t: SeedTutorial) => {
    const p = progressOf(u, t);
    const changed = changedAt.get(t.id);
    const { content: _content, ...rest } = t;
    return {
      ...rest,
      status: p.status === "dismissed" ? "in_progress" : p.status,
      stale: p.status === "completed" && !!changed && !!p.completedAt && changed > p.completedAt,
      currentStep: p.currentStep,
      completedSteps: p.completedSteps,
      lastViewedAt: p.lastViewedAt,
    };
  };

  const byId = (req: Request, res: Reply): { user: User; tutorial: SeedTutorial } | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const tutorial = all().find((t) => t.id === req.params.id);
    if (!tutorial) return void res.error(404, "Tutorial not found", "NOT_FOUND");
    return { user, tutorial };
  };

  r.get("/tutorials", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const orgId = ctx.auth.org(req, user);
    const m = orgId ? membershipOf(ctx.store, orgId, user.id) : undefined;
    const roleName = m ? (ctx.store.roles.get(m.roleId)?.name ?? null) : null;
    const tutorials = all().map((t) => entry(user, t));
    const count = (s: string) => tutorials.filter((t) => t.status === s).length;
    res.json({
      tutorials,
      context: {
        roleName,
        modules: [...new Set(all().map((t) => t.moduleId))],
        counts: { total: tutorials.length, completed: count("completed"), inProgress: count("in_progress"), notStarted: count("not_started") },
      },
    });
  });

  r.get("/tutorials/:slug", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const t = all().find((x) => x.slug === req.params.slug);
    if (!t) return res.error(404, "Tutorial not found", "NOT_FOUND");
    const p = progressOf(user, t);
    save(user, t, { ...p, lastViewedAt: now() });
    res.json({ tutorial: { ...entry(user, t), content: t.content }, progress: { completedSteps: p.completedSteps } });
  });

  r.post("/tutorials/:id/start", (req, res) => {
    const f = byId(req, res);
    if (!f) return;
    const p = progressOf(f.user, f.tutorial);
    if (p.status === "not_started") save(f.user, f.tutorial, { ...p, status: "in_progress", lastViewedAt: now() });
    res.json(entry(f.user, f.tutorial));
  });

  r.put("/tutorials/:id/progress", (req, res) => {
    const f = byId(req, res);
    if (!f) return;
    const b = req.body && typeof req.body === "object" ? req.body : {};
    const steps = f.tutorial.content.steps.length;
    const p = { ...progressOf(f.user, f.tutorial) };
    if (b.currentStep !== undefined) {
      if (!Number.isInteger(b.currentStep) || b.currentStep < 0 || b.currentStep >= Math.max(steps, 1))
        return res.error(400, "currentStep is out of range", "VALIDATION_FAILED");
      p.currentStep = b.currentStep;
    }
    if (b.completedSteps !== undefined) {
      const list = b.completedSteps;
      if (!Array.isArray(list) || list.some((n: unknown) => !Number.isInteger(n) || (n as number) < 0 || (n as number) >= steps))
        return res.error(400, "completedSteps must list step indexes", "VALIDATION_FAILED");
      p.completedSteps = [...new Set(list as number[])].sort((a, b) => a - b);
    }
    if (b.status !== undefined) {
      if (!STATUSES.includes(b.status)) return res.error(400, "status is not known", "VALIDATION_FAILED");
      p.status = b.status;
      if (b.status === "completed") p.completedAt = now();
    } else if (p.status === "not_started") p.status = "in_progress";
    p.lastViewedAt = now();
    save(f.user, f.tutorial, p);
    res.json(entry(f.user, f.tutorial));
  });

  r.post("/tutorials/:id/complete", (req, res) => {
    const f = byId(req, res);
    if (!f) return;
    const p = progressOf(f.user, f.tutorial);
    save(f.user, f.tutorial, { ...p, status: "completed", completedAt: now(), lastViewedAt: now() });
    res.json(entry(f.user, f.tutorial));
  });

  r.post("/tutorials/:id/feedback", (req, res) => {
    const f = byId(req, res);
    if (!f) return;
    const rating = req.body?.rating;
    if (!Number.isInteger(rating) || rating < 1 || rating > 5) return res.error(400, "rating must be between 1 and 5", "VALIDATION_FAILED");
    feedback.push({ userId: f.user.id, tutorialId: f.tutorial.id, body: { rating, feedback: req.body?.feedback ?? null } });
    res.json({ ok: true });
  });

  r.post("/tutorials/events", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const b = req.body && typeof req.body === "object" ? req.body : {};
    if (typeof b.eventKey !== "string" || typeof b.eventType !== "string") return res.error(400, "eventKey and eventType are required", "VALIDATION_FAILED");
    // The key makes a repeated send harmless.
    if (!events.some((e) => e.userId === user.id && e.body.eventKey === b.eventKey)) events.push({ userId: user.id, tutorialId: b.tutorialId, body: b });
    res.json({ ok: true });
  });

  r.post("/tutorials/assistant", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const question = typeof req.body?.question === "string" ? req.body.question.trim() : "";
    if (question.length < 3) return res.error(400, "Ask a longer question", "VALIDATION_FAILED");
    const moduleId = typeof req.body?.moduleId === "string" ? req.body.moduleId : null;
    const words: string[] = question
      .toLowerCase()
      .split(/\W+/)
      .filter((w: string) => w.length > 3);
    const cited = all()
      .filter((t) => (!moduleId || t.moduleId === moduleId) && words.some((w) => `${t.title} ${t.description}`.toLowerCase().includes(w)))
      .slice(0, 3);
    res.json({
      answer: cited.length ? `Here is how: follow "${cited[0]!.title}". <b>Step by step</b> it shows where to go.` : "I couldn't find a guide for that yet.",
      citations: cited.map((t) => ({ slug: t.slug, title: t.title })),
    });
  });

  r.get("/__control/tutorials", (_req, res) => res.json({ events: events.map((e) => ({ userId: e.userId, ...e.body })), feedback }));
  // Body: {tutorials?: [...]} added as given, and/or {generate: n} plain guides across the modules.
  r.post("/__control/tutorials", (req, res) => {
    const given = Array.isArray(req.body?.tutorials) ? (req.body.tutorials as SeedTutorial[]) : [];
    const modules = ["dashboard", "collaboration", "hrms", "interview", "admin"];
    const types = ["article", "checklist", "workflow", "video"];
    const n = Math.min(Number(req.body?.generate ?? 0) || 0, 5000);
    const made: SeedTutorial[] = Array.from({ length: n }, (_, i) => ({
      id: `gen-${i}`,
      slug: `generated-${i}`,
      title: `Guide ${i} on ${modules[i % 5]} topic ${i % 37}`,
      description: `Generated guide number ${i}.`,
      moduleId: modules[i % 5]!,
      type: types[i % 4]!,
      category: "generated",
      estimatedMinutes: 1 + (i % 9),
      content: { steps: [], sections: [], videoUrl: null, transcript: null, outcome: null },
    }));
    added.push(...given, ...made);
    res.json({ total: all().length });
  });
  r.post("/__control/tutorials/changed", (req, res) => {
    changedAt.set(String(req.body?.id ?? ""), now());
    res.empty(204);
  });
}
