// Meetings page figures in the real app against the double. Prints figures; never fails on time.
// First render of the meetings page (click on "Meetings" to the first page of upcoming cards
// painted, at most 40 as the page renders at first, the list fetched afresh after a reload) with
// 1,000 meetings against 50.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/meetings_page_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { IDS } from "../testing/service/src/seed.ts";
import { allMeetings, makeMeeting } from "../testing/service/src/meetings-store.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 7);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
const d = await startDouble({ port: 3000 });

/** `n` meetings: three in four scheduled over the next 60 days, the rest ended, with invitees. */
function fill(n: number) {
  const list = allMeetings(d.ctx);
  list.length = 0;
  const U = IDS.users;
  for (let i = 0; i < n; i++) {
    const ended = i % 4 === 3;
    const at = new Date(Date.now() + (ended ? -1 : 1) * (i + 1) * 86_400_000 * (60 / n)).toISOString();
    list.push(
      makeMeeting({
        organisationId: IDS.orgMain,
        title: `Meeting ${i}`,
        createdBy: U.admin,
        invitees: [{ userId: U.member }, { userId: U.hr }],
        scheduledAt: at,
        durationMinutes: 30,
        joinCode: "K7M2P4N" + (i % 10),
        status: ended ? "ended" : "scheduled",
        endedAt: ended ? at : null,
      }),
    );
  }
  return list.filter((m) => m.status === "scheduled").length;
}

const app = await launchApp();
const page = app.page;
try {
  await signIn(page, "ada@corvanta.test");
  const measure = async (n: number) => {
    const cards = Math.min(40, fill(n));
    const times: number[] = [];
    for (let r = 0; r < ROUNDS; r++) {
      await page.reload();
      await page.getByTestId("layout").waitFor({ timeout: 30_000 });
      await page.locator('button[data-view="home"][aria-label="Home"]').waitFor();
      times.push(
        (await page.evaluate(`new Promise((ok) => {
          const t0 = performance.now();
          document.querySelector('button[data-view="meeting"][aria-label="Meetings"]').click();
          const check = () => {
            if (document.querySelectorAll('[data-testid="page"][data-view="meeting"] article').length >= ${cards})
              requestAnimationFrame(() => setTimeout(() => ok(performance.now() - t0), 0));
            else requestAnimationFrame(check);
          };
          check();
        })`)) as number,
      );
    }
    return median(times);
  };
  const small = await measure(50);
  const large = await measure(1000);
  console.log(
    `meetings page first render: 1,000 meetings ${large.toFixed(1)} ms, 50 meetings ${small.toFixed(1)} ms; ratio ${(large / small).toFixed(2)}× (goal ≤ 3×)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
