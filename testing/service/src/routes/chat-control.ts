// Test controls of the chat double: take a member out of a channel behind the app's back (its
// next request there is refused as the service would).
import type { Ctx } from "../context.ts";
import { findUserByEmail } from "../store.ts";

export function register(ctx: Ctx): void {
  ctx.router.get("/__control/chat/channels", (_req, res) => res.json([...ctx.store.channels.values()]));

  // {email}: removes that member from the channel without telling anyone.
  ctx.router.post("/__control/channels/:id/remove-member", (req, res) => {
    const ch = ctx.store.channels.get(req.params.id ?? "");
    const user = findUserByEmail(ctx.store, String(req.body?.email ?? ""));
    if (!ch || !user) return res.error(404, "No such channel or member", "NOT_FOUND");
    ch.memberIds = ch.memberIds.filter((id) => id !== user.id);
    res.json({ memberIds: ch.memberIds });
  });
}
