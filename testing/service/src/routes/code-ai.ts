// The code AI of a workspace, simulated: answers to file actions and questions, the code index and
// the impact check (code-ai-sim.ts). Nothing leaves the machine.
import type { Ctx } from "../context.ts";
import { now } from "../store.ts";
import { spaceAccess } from "./code.ts";
import { answerOf, impactOf, indexOf } from "../code-ai-sim.ts";

const ACTIONS = ["explain", "fix", "refactor", "tests", "bugs", "optimize", "document", "ask"];
let indexed = new Map<string, { fileCount: number; symbolCount: number; indexedAt: string }>();

export function register(ctx: Ctx): void {
  const r = ctx.router;
  ctx.onReset(() => {
    indexed = new Map();
  });
  const W = "/code/workspaces/:id";
  r.post(W + "/ai", (req, res) => {
    const s = spaceAccess(ctx, req, res);
    if (!s) return;
    const { action, path, prompt } = req.body ?? {};
    if (!ACTIONS.includes(action)) return res.error(400, [`action must be one of ${ACTIONS.join(", ")}`]);
    if (action === "ask" && (typeof prompt !== "string" || !prompt.trim())) return res.error(400, ["prompt should not be empty"]);
    res.json(answerOf(action, typeof path === "string" && path ? path : null, typeof prompt === "string" ? prompt : "", s.w.files));
  });
  r.get(W + "/index", (req, res) => {
    const s = spaceAccess(ctx, req, res);
    if (s) res.json(indexed.get(s.w.id) ?? { fileCount: 0, symbolCount: 0, indexedAt: null });
  });
  r.post(W + "/index", (req, res) => {
    const s = spaceAccess(ctx, req, res);
    if (!s) return;
    const x = { ...indexOf(s.w.files), indexedAt: now() };
    indexed.set(s.w.id, x);
    res.json(x);
  });
  r.get(W + "/impact", (req, res) => {
    const s = spaceAccess(ctx, req, res);
    if (!s) return;
    const path = req.query.get("path"),
      symbol = req.query.get("symbol");
    if (!path && !symbol) return res.error(400, ["path or symbol is required"]);
    res.json(impactOf(s.w.files, path ? { path } : { symbol: symbol! }));
  });
}
