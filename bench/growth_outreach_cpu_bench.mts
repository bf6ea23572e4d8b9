// Growth Outreach left open: the renderer's CPU over 60 s with Outreach showing (its four lists read
// every 5 s, the section badges every 15 s) against the same window on ICP Profiles, a growth page
// that reads once and then sits still (the badges still poll there). Rounds alternate the two pages.
// Also counts the Outreach section's DOM changes over its windows: answers equal to the last ones
// should redraw nothing. Prints medians; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/growth_outreach_cpu_bench.mts
import { readFileSync, readdirSync } from "node:fs";
import { loadavg } from "node:os";
import { setTimeout as sleep } from "node:timers/promises";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { PASSWORD, signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const WINDOW_MS = Number(process.env.WINDOW_MS ?? 60_000);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);
const login = await fetch(d.url + "/auth/login", {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
});
const token = (await login.json()).tokens.accessToken as string;
const api = (method: string, path: string, body?: unknown) =>
  fetch(d.url + "/growth" + path, {
    method,
    headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG, "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  }).then((r) => r.json());

// Full lists: 50 pending drafts, sent and replied mail, suppressed addresses.
await fetch(d.url + "/__control/growth/sender", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ paceMs: 20 }) });
const companies = (await api("GET", "/companies?pageSize=120")).items as Array<{ id: string }>;
const drafts: string[] = [];
for (const c of companies) drafts.push((await api("POST", "/outreach/generate", { companyId: c.id })).id);
for (const id of drafts.slice(50, 90)) {
  await api("POST", `/outreach/messages/${id}/approve`);
  await api("POST", `/outreach/messages/${id}/send`);
}
for (let i = 0; i < 80; i++) {
  const sent = (await api("GET", "/outreach/messages?status=DELIVERED&pageSize=1")).total;
  if (sent >= 30) break;
  await sleep(100);
}
const delivered = (await api("GET", "/outreach/messages?status=DELIVERED&pageSize=20")).items as Array<{ id: string }>;
for (const m of delivered) await api("POST", "/outreach/simulate-reply", { messageId: m.id, body: "Tell me more about pricing." });
for (let i = 0; i < 20; i++) await api("POST", "/outreach/suppression", { email: `gone${i}@example.test`, reason: "manual" });

/** CPU seconds of every renderer process under the host. */
function rendererCpuMs(root: number): number {
  const parent = new Map<number, number>();
  const cpu = new Map<number, number>();
  const renderer = new Set<number>();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const rest = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      parent.set(Number(name), Number(rest[1]));
      cpu.set(Number(name), (Number(rest[11]) + Number(rest[12])) * 10);
      if (readFileSync(`/proc/${name}/cmdline`, "utf8").includes("--type=renderer")) renderer.add(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  const under = (pid: number) => {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === root) return true;
    return false;
  };
  let sum = 0;
  for (const pid of renderer) if (under(pid)) sum += cpu.get(pid) ?? 0;
  return sum;
}

// What Outreach reads every 5 s with its first tab showing.
const READS = ["/outreach/messages?status=PENDING_APPROVAL&pageSize=50", "/outreach/replies?pageSize=50", "/outreach/suppression"];

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Growth", exact: true }).first().click();
  const nav = page.getByRole("navigation", { name: "Growth sections" });
  const open = async (section: "Outreach" | "ICP Profiles") => {
    await nav.getByRole("button", { name: section }).click();
    if (section === "Outreach") await page.getByTestId("queue-item").nth(49).waitFor({ timeout: 60_000 });
    else await page.getByRole("list", { name: "ICP profiles" }).waitFor({ timeout: 60_000 });
    await sleep(2000);
  };
  const outreach: number[] = [];
  const still: number[] = [];
  const alone: number[] = [];
  let changes = 0;
  for (let k = 0; k < ROUNDS; k++) {
    await open("Outreach");
    await page.evaluate(`(() => {
      window.__outreachChanges = 0;
      const s = document.querySelector('[role="tabpanel"]').parentElement;
      window.__outreachObserver?.disconnect();
      window.__outreachObserver = new MutationObserver((m) => { window.__outreachChanges += m.length; });
      window.__outreachObserver.observe(s, { childList: true, subtree: true, characterData: true, attributes: true });
    })()`);
    let c0 = rendererCpuMs(app.proc.pid!);
    await sleep(WINDOW_MS);
    outreach.push(rendererCpuMs(app.proc.pid!) - c0);
    changes += (await page.evaluate("window.__outreachChanges")) as number;
    await page.evaluate("window.__outreachObserver.disconnect()");

    await open("ICP Profiles");
    c0 = rendererCpuMs(app.proc.pid!);
    await sleep(WINDOW_MS);
    still.push(rendererCpuMs(app.proc.pid!) - c0);

    // The floor: on ICP Profiles, the page's own reads of Outreach every 5 s through the host's bridge,
    // each parsed, and nothing drawn.
    c0 = rendererCpuMs(app.proc.pid!);
    await page.evaluate(`(() => {
      const paths = ${JSON.stringify(READS)};
      const read = () => paths.forEach((p) =>
        window.__corvantaTest.hostFetch(${JSON.stringify(d.url)} + "/growth" + p, { headers: { authorization: "Bearer ${token}", "x-organisation-id": "${ORG}" } })
          .then((r) => r.text()).then((t) => JSON.parse(t)));
      read();
      window.__outreachReads = setInterval(read, 5000);
    })()`);
    await sleep(WINDOW_MS);
    await page.evaluate("clearInterval(window.__outreachReads)");
    alone.push(rendererCpuMs(app.proc.pid!) - c0);
  }
  const med = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
  console.log(
    `Growth Outreach open ${WINDOW_MS / 1000} s (50 pending, 120 messages, 20 replies, 20 suppressed): renderer CPU ${med(outreach)} ms ` +
      `[${outreach.join(", ")}]; the same window on ICP Profiles ${med(still)} ms [${still.join(", ")}]; ` +
      `ratio ${(med(outreach) / Math.max(1, med(still))).toFixed(2)}× (goal ≤ 1.5×); ` +
      `ICP Profiles plus Outreach's reads alone every 5 s (bridge + parse, nothing drawn) ${med(alone)} ms [${alone.join(", ")}], ` +
      `${(med(alone) / Math.max(1, med(still))).toFixed(2)}× the still page; ` +
      `Outreach DOM changes over ${ROUNDS} windows ${changes}; load ${loadavg()[0]!.toFixed(2)}`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
