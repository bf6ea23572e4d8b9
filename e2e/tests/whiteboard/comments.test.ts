// A comment thread's card on the board: unread until opened, reactions, pin colour, a reply that
// follows the thread, resolving, its copied link opening it again, and deleting it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { test } from "node:test";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { openLink } from "../projects/support.js";
import { apiAs, LAUNCH, openBoard } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
const ADA = "000000d1-0000-4000-8000-000000000001";
const MILO = "000000d1-0000-4000-8000-000000000006";

const commentsOf = async () =>
  (await apiAs("ada@corvanta.test", "GET", `/canvases/${LAUNCH}`)).comments as Array<{
    id: string;
    parentId: string | null;
    status: string;
    body: string;
    mentions: string[];
    metadata: Record<string, any>;
  }>;

test("a thread's card: read on opening, reactions, pin colour, reply, resolve, copied link and delete", async () => {
  const { page, home } = await app();
  const c = await apiAs("milo@corvanta.test", "POST", `/canvases/${LAUNCH}/comments`, { body: "Is the date final?", x: 420, y: 360 });
  await apiAs("milo@corvanta.test", "PATCH", `/canvases/${LAUNCH}/comments/${c.id}`, { metadata: { followers: [MILO], unreadBy: [ADA] } });
  await openBoard(page, "Product Launch Plan");
  const pin = page.getByRole("button", { name: "Comment pin" });
  await pin.and(page.locator("[data-unread=true]")).waitFor();
  await pin.click();
  const card = page.getByRole("dialog", { name: "Comment thread" });
  await card.getByText("Is the date final?").waitFor();
  await until("the thread read", async () => !(await commentsOf())[0]!.metadata.unreadBy.includes(ADA), 10_000);
  await pin.and(page.locator("[data-unread=false]")).waitFor();

  await card.getByRole("button", { name: "React 🎉" }).click();
  await card.getByRole("button", { name: "Pin colour #22c55e" }).click();
  await until(
    "reaction and colour kept",
    async () => {
      const m = (await commentsOf())[0]!.metadata;
      return m.color === "#22c55e" && m.reactions?.["🎉"]?.includes(ADA);
    },
    10_000,
  );
  await card.getByRole("button", { name: "React 🎉" }).and(page.locator("[aria-pressed=true]")).waitFor();

  await card.getByLabel("Reply to thread").pressSequentially("Yes, @Mil");
  await card.getByRole("option", { name: "Milo Fischer" }).click();
  await card.getByRole("button", { name: "Reply", exact: true }).click();
  await card.getByRole("paragraph").filter({ hasText: "Yes, @Milo Fischer" }).waitFor();
  // The field empties once the reply is stored, which can come after the row shows.
  await until("the reply field emptied", async () => (await card.getByLabel("Reply to thread").inputValue()) === "", 10_000);
  await card.getByRole("switch", { name: "Resolved" }).click();
  await until(
    "the reply, its mention, the new follower and the resolved thread",
    async () => {
      const all = await commentsOf();
      const top = all.find((x) => x.id === c.id)!;
      const reply = all.find((x) => x.parentId === c.id);
      return top.status === "resolved" && top.metadata.followers.includes(ADA) && reply?.mentions[0] === MILO;
    },
    10_000,
  );

  await card.getByRole("button", { name: "More" }).click();
  await card.getByRole("menuitem", { name: "Copy link" }).click();
  await page.getByText("Comment link copied").waitFor();
  const link = execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" }).trim();
  assert.equal(link, `corvanta://canvas/${LAUNCH}/comment/${c.id}`);
  await card.getByRole("button", { name: "Close thread" }).click();
  await card.waitFor({ state: "detached" });
  // The link opens the thread again, from the list as from anywhere.
  await page.getByRole("button", { name: "Back to whiteboards" }).click();
  assert.equal(await openLink(home, link), 0);
  await card.getByText("Is the date final?").waitFor({ timeout: 15_000 });

  await card.getByRole("button", { name: "More" }).click();
  await card.getByRole("menuitem", { name: "Delete" }).click();
  await card.waitFor({ state: "detached" });
  await pin.waitFor({ state: "detached" });
  assert.deepEqual(await commentsOf(), []);
});
