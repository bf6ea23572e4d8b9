// The assistant: daily digest (its answer's shape chosen by a control), questions with sources
// drawn from seeded records, and pending actions whose confirm records the edits received.
import type { Ctx } from "../context.ts";
import { IDS } from "../seed.ts";
import { member } from "./home-data.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { projectTables } from "./projects.ts";

type DigestShape = "sections" | "raw" | "fenced" | "non-object" | "failure";
interface Action {
  id: string;
  organisationId: string;
  userId: string;
  actionType: string;
  createdAt: string;
  payload: Record<string, unknown>;
}
interface AiState {
  digest: DigestShape;
  ask: { longAnswer: boolean; delayMs: number; fail: boolean };
  actions: Action[];
  decisions: Array<{ id: string; decision: "confirm" | "decline"; edits: unknown }>;
}

const SECTIONS = [
  { title: "Highlights", items: ["Apollo launch plan was completed", "2 tickets need attention"] },
  { title: "Actions", items: ["Prepare for Team standup"] },
];

function state(ctx: Ctx): AiState {
  let s = ctx.store.ext.get("ai") as AiState | undefined;
  if (!s) {
    const U = IDS.users;
    s = {
      digest: "sections",
      ask: { longAnswer: false, delayMs: 0, fail: false },
      actions: [U.admin, U.member].flatMap((userId) => [
        {
          id: `act-task-${userId.slice(-2)}`,
          organisationId: IDS.orgMain,
          userId,
          actionType: "create_task",
          createdAt: new Date().toISOString(),
          payload: { title: "Follow up on the roadmap", description: "Raised in the weekly sync" },
        },
        {
          id: `act-mom-${userId.slice(-2)}`,
          organisationId: IDS.orgMain,
          userId,
          actionType: "send_meeting_summary_email",
          createdAt: new Date().toISOString(),
          payload: {
            title: "Weekly sync",
            subject: "",
            summary: "We agreed to ship Apollo on Friday.",
            participantIds: [U.admin, U.member, U.mfa],
            guests: [
              { name: "Lee", email: "lee@example.com" },
              { name: "", email: "" },
            ],
          },
        },
      ]),
      decisions: [],
    };
    ctx.store.ext.set("ai", s);
  }
  return s;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;

  r.post("/ai/daily-digest", (req, res) => {
    const m = member(ctx, req, res);
    if (!m) return;
    const shape = state(ctx).digest;
    const json = JSON.stringify({ sections: SECTIONS });
    switch (shape) {
      case "failure":
        return res.error(503, "The assistant is unavailable", "AI_UNAVAILABLE");
      case "non-object":
        return res.json("just text");
      case "raw":
        return res.json({ raw: `Here is your brief for {today}. ${json}`, model: "double-1" });
      case "fenced":
        return res.json({ raw: "Brief follows:\n```json\n" + json + "\n```", model: "double-1" });
      default:
        return res.json({ sections: SECTIONS, model: "double-1" });
    }
  });

  r.post("/ai/ask", async (req, res) => {
    const m = member(ctx, req, res);
    if (!m) return;
    const q = typeof req.body?.question === "string" ? req.body.question.trim() : "";
    if (!q) return res.error(400, "question is required", "VALIDATION");
    const s = state(ctx);
    if (s.ask.delayMs) await new Promise((f) => setTimeout(f, s.ask.delayMs));
    if (s.ask.fail) return res.error(503, "The assistant is busy right now", "AI_UNAVAILABLE");
    const project = [...projectTables().projects.values()].find((p) => p.organisationId === m.orgId);
    const answer = s.ask.longAnswer
      ? "A".repeat(8000)
      : `About "${q}": the Apollo project has 1 task in progress and the launch plan is done. See <b>Apollo</b> at https://example.com/apollo.`;
    res.json({
      answer,
      sources: project
        ? [
            { resourceType: "project", resourceId: project.id, title: String(project.name) },
            { resourceType: "channel", resourceId: IDS.channelGeneral, title: "general" },
          ]
        : [],
    });
  });

  r.post("/ai/summarize", (req, res) => {
    if (!member(ctx, req, res)) return;
    const source = String(req.body?.sourceText ?? "");
    const lines = source.split("\n").filter((l) => /^[^:]+: /.test(l));
    // Deterministic: the first line of the source and the count of transcript lines.
    const result = `Summary of ${source.split("\n")[0] ?? ""}: ${lines.length} contributions.`;
    res.json({ result, summary: `Summary: ${source.slice(0, 200)}` });
  });

  r.get("/ai/actions/pending", (req, res) => {
    const m = member(ctx, req, res);
    // Every action listed here is still awaiting its member's decision.
    if (m)
      res.json(
        state(ctx)
          .actions.filter((a) => a.userId === m.user.id && a.organisationId === m.orgId)
          .map((a) => ({ ...a, status: "pending" })),
      );
  });
  const decide = (decision: "confirm" | "decline") => (req: Parameters<Parameters<typeof r.post>[1]>[0], res: Parameters<Parameters<typeof r.post>[1]>[1]) => {
    const m = member(ctx, req, res);
    if (!m) return;
    const s = state(ctx);
    const i = s.actions.findIndex((a) => a.id === req.params.id && a.userId === m.user.id);
    if (i < 0) return res.error(404, "Action not found", "NOT_FOUND");
    s.actions.splice(i, 1);
    s.decisions.push({ id: req.params.id!, decision, edits: decision === "confirm" ? (req.body?.edits ?? null) : null });
    res.json({ ok: true });
  };
  r.post("/ai/actions/:id/confirm", decide("confirm"));
  r.post("/ai/actions/:id/decline", decide("decline"));

  // Controls: {digest?}, {ask: {longAnswer?, delayMs?, fail?}}; the decisions received; adding an
  // action for a user, which also emits "ai.action.requested" to that user's room unless silent.
  r.post("/__control/ai", (req, res) => {
    const s = state(ctx);
    const b = req.body ?? {};
    if (typeof b.digest === "string") s.digest = b.digest as DigestShape;
    if (b.ask && typeof b.ask === "object") s.ask = { ...s.ask, ...b.ask };
    res.json({ digest: s.digest, ask: s.ask });
  });
  r.get("/__control/ai/decisions", (_req, res) => res.json(state(ctx).decisions));
  r.post("/__control/ai/actions", (req, res) => {
    const b = req.body ?? {};
    const a: Action = {
      id: typeof b.id === "string" ? b.id : crypto.randomUUID(),
      organisationId: typeof b.organisationId === "string" ? b.organisationId : IDS.orgMain,
      userId: String(b.userId),
      actionType: String(b.actionType ?? "create_task"),
      createdAt: new Date().toISOString(),
      payload: b.payload && typeof b.payload === "object" ? b.payload : {},
    };
    state(ctx).actions.unshift(a);
    // {silent: true} lists the action without telling the member's app (no dialog pops up).
    if (b.silent !== true) realtimeOf(ctx).emit("ai.action.requested", { id: a.id, actionType: a.actionType }, "user:" + a.userId);
    res.json(a, 201);
  });
}
