import type { Ctx } from "../context.ts";

export function register(ctx: Ctx): void {
  ctx.router.get("/health", (_req, res) => res.json({ status: "ok" }));
}
