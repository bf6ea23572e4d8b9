// My Account in the real app against the double: from the settings menu's "My account" to every
// section settled (the user, the own record, its profile and its documents in) and that frame drawn,
// each time in a fresh app with its chunk loaded and its HR reads not cached (the user is, as the
// layout holds it). The fair reference, taken in turns with it: a plain page of the same window doing
// the same three reads through the host's HTTP bridge and drawing the settled sections' content. Also
// printed: the requests side by side without drawing, and the slowest alone with curl. Prints
// figures and the load average; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_my_account_bench.mts
import { execFile } from "node:child_process";
import { loadavg } from "node:os";
import { promisify } from "node:util";
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { vault } from "../testing/service/src/routes/hrms-documents.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const OPENS = Number(process.env.OPENS ?? 6);
console.log(
  `load average at the start: ${loadavg()
    .map((x) => x.toFixed(1))
    .join(" ")}`,
);
const ORG = "000000a1-0000-4000-8000-000000000001";
const SAM = "sam@corvanta.test";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Sam's own record, with a skill, a contact and a few documents; each open is in a fresh app, so
// nothing is cached.
const hr = hrData(d.ctx);
const v = vault(d.ctx);
const sample = v.documents[0]!;
hr.employeeSkills.push({
  id: "bench-ask",
  employeeId: "e-sam",
  skill: { id: "s", name: "Go" },
  proficiency: "advanced",
  yearsExperience: 4,
  certifiedAt: null,
});
hr.emergencyContacts.push({
  id: "bench-aec",
  employeeId: "e-sam",
  name: "Kim Account",
  relationship: "Sibling",
  phone: "+1 555",
  email: null,
  isPrimary: true,
});
for (let k = 0; k < 5; k++) v.documents.push({ ...sample, id: `bench-ad${k}`, employeeId: "e-sam", name: `Paper ${k}.pdf`, visibility: "employee" });

const login = await fetch(d.url + "/auth/login", {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({ email: SAM, password: PASSWORD }),
});
const token = (await login.json()).tokens.accessToken as string;
const paths = ["/auth/me", "/hrms/employees/me", "/hrms/employees/me/profile", "/hrms/documents?employeeId=me"];
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;

const opened: number[] = [];
// From the click to the page's first frame, whatever its data.
const firstShown: number[] = [];
const together: number[] = [];
// The three the timed opening reads (the user is cached), side by side the same way.
const three: number[] = [];
// The three read and the sections' content drawn by a plain page (the fair reference).
const drawn: number[] = [];
for (let i = 0; i < OPENS; i++) {
  const app = await launchApp({ normalPriority: true });
  try {
    const { page } = app;
    await signIn(page, SAM);
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    // Settings opens on My Account: let that first showing settle (its chunk in), then forget the HR
    // reads, so the timed opening reads them again as the first one did. Left cached, the timed opening
    // found some or all of them there, or still under way, depending on how fast the first was. The
    // user stays cached, as it always is: the layout holds it from sign-in (forgotten, the layout's
    // own reads of it ran beside the page).
    await page.locator('[data-testid="my-account"][data-settled="true"]').waitFor({ timeout: 30_000 });
    const nav = page.getByRole("navigation", { name: "Settings sections" });
    // Another section first, so the timed click is the one that opens My Account.
    await nav.getByRole("button", { name: "Appearance", exact: true }).click();
    await page.getByTestId("my-account").waitFor({ state: "detached" });
    await page.evaluate(async () => {
      const hooks = (window as unknown as { __corvantaTest: { forgetQueries(p: unknown[]): Promise<void> } }).__corvantaTest;
      await hooks.forgetQueries(["hrms"]);
    });
    // Timed inside the page, a frame at a time, so the driver's polling adds nothing.
    const ms = (await page.evaluate(`new Promise((done) => {
      const item = [...document.querySelectorAll('nav[aria-label="Settings sections"] button')].find((x) => x.textContent === "My account");
      const t0 = performance.now();
      item.click();
      const settled = () => {
        const a = document.querySelector('[data-testid="my-account"][data-settled="true"]');
        return !!a && a.textContent.includes("Kim Account") && a.textContent.includes("Go");
      };
      let shown = 0;
      // Ends once the settled frame is drawn: the frame's rendering runs after its animation callbacks.
      const tick = () => {
        if (!shown && document.querySelector('[data-testid="my-account"]')) shown = performance.now() - t0;
        if (settled()) setTimeout(() => done([performance.now() - t0, shown]), 0);
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    })`)) as [number, number];
    opened.push(ms[0]);
    firstShown.push(ms[1]);
    // The same four requests side by side, each answer read, from this page through the bridge.
    const side = (list: string[]) =>
      page.evaluate(
        async ({ url, token, org, paths }) => {
          const hooks = (window as unknown as { __corvantaTest: { hostFetch(u: string, i: RequestInit): Promise<Response> } }).__corvantaTest;
          const t0 = performance.now();
          await Promise.all(
            paths.map(async (p) => (await hooks.hostFetch(url + p, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": org } })).json()),
          );
          return performance.now() - t0;
        },
        { url: d.url, token, org: ORG, paths: list },
      );
    // The fair reference: a plain page of the same window doing the same three reads through the
    // bridge, then drawing the settled sections' content (their markup as the app drew it, at the same
    // place and width) and ending once that frame is drawn, as the app's figure does.
    const painted = (list: string[]) =>
      page.evaluate(
        async ({ url, token, org, paths }) => {
          const hooks = (window as unknown as { __corvantaTest: { hostFetch(u: string, i: RequestInit): Promise<Response> } }).__corvantaTest;
          const at = document.querySelector('[data-testid="my-account"]')!;
          const box = at.getBoundingClientRect();
          const markup = at.outerHTML;
          const t0 = performance.now();
          const answers = await Promise.all(
            paths.map(async (p) => (await hooks.hostFetch(url + p, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": org } })).json()),
          );
          const sheet = document.createElement("div");
          sheet.style.cssText = `position:fixed;left:${box.left}px;top:${box.top}px;width:${box.width}px;z-index:50`;
          sheet.className = "bg-background";
          sheet.dataset.answers = String(answers.length);
          sheet.innerHTML = markup;
          document.body.append(sheet);
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          const ms = performance.now() - t0;
          sheet.remove();
          return ms;
        },
        { url: d.url, token, org: ORG, paths: list },
      );
    for (let k = 0; k < 3; k++) {
      together.push(await side(paths));
      three.push(await side(paths.slice(1)));
      drawn.push(await painted(paths.slice(1)));
    }
  } finally {
    await app.close();
  }
}

// The four requests again, each alone with curl.
// curl runs beside this process, which serves the double: never a synchronous child here.
const run = promisify(execFile);
const curl = async (path: string) =>
  Number(
    (
      await run(
        "curl",
        ["-s", "-o", "/dev/null", "-w", "%{time_total}", "-H", `authorization: Bearer ${token}`, "-H", `x-organisation-id: ${ORG}`, d.url + path],
        {
          timeout: 10_000,
        },
      )
    ).stdout,
  ) * 1000;
const alone: Array<{ p: string; ms: number }> = [];
for (const p of paths) {
  const runs: number[] = [];
  for (let k = 0; k < 9; k++) runs.push(await curl(p));
  alone.push({ p, ms: median(runs) });
}
const slowest = alone.reduce((a, b) => (b.ms > a.ms ? b : a));
const m = median(opened);
console.log(
  `My Account opened to every section settled: median ${m.toFixed(1)} ms over ${OPENS} fresh apps (${opened.map((x) => x.toFixed(0)).join(", ")}); first shown at ${median(firstShown).toFixed(1)} ms`,
);
for (const a of alone) console.log(`  ${a.p}: ${a.ms.toFixed(1)} ms alone`);
const side = median(together);
console.log(`the four side by side through the bridge: median ${side.toFixed(1)} ms; ratio ${(m / side).toFixed(2)}×`);
const side3 = median(three);
console.log(
  `the three it reads (the user cached) side by side through the bridge: median ${side3.toFixed(1)} ms; ratio ${(m / side3).toFixed(2)}× (goal 1.5×)`,
);
const ref = median(drawn);
console.log(
  `the fair reference, the three read through the bridge and the sections' content drawn by a plain page: median ${ref.toFixed(1)} ms; ratio ${(m / ref).toFixed(2)}× (goal 1.5×)`,
);
console.log(
  `load average at the end: ${loadavg()
    .map((x) => x.toFixed(1))
    .join(" ")}`,
);
console.log(`slowest request alone (${slowest.p}): ${slowest.ms.toFixed(1)} ms; ratio ${(m / slowest.ms).toFixed(2)}×`);
await d.close();
