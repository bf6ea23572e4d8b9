// Whiteboard figures on a board of 5,000 shapes and 1,000 elbow connectors, in the real app:
// frame times (p50, p95) while panning at zoom 1 and at zoom to fit and while dragging 20 shapes
// with their connectors, against a bare <canvas> 2D drawing the same rectangles and polylines with
// the same transform per frame in the same page; and opening the board (the click to the frame
// after its boxes show) against the same work with no app around it, in the same page: the board
// read through the same transport (the host's HTTP bridge), parsed, and one bare canvas draw of
// every shape and connector. Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/whiteboard_figures.mts
import type { Page } from "playwright-core";
import { closeLaunchedApps, launchApp } from "../e2e/lib/app.ts";
import { control, DOUBLE_URL, startServiceDouble } from "../e2e/lib/double.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { PASSWORD } from "../e2e/lib/signin.ts";
import { worldMatrix } from "../e2e/tests/whiteboard/support.ts";

const BOARD = "0000007b-0000-4000-8000-000000000001";
const ORG = "000000a1-0000-4000-8000-000000000001";

const pct = (xs: number[], p: number) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor((p / 100) * s.length))] ?? NaN;
};
const fmt = (xs: number[]) => `p50 ${pct(xs, 50).toFixed(1)} ms, p95 ${pct(xs, 95).toFixed(1)} ms (${xs.length} frames)`;

/** Frame intervals while `act` runs, from requestAnimationFrame timestamps. */
async function frames(page: Page, act: () => Promise<void>): Promise<number[]> {
  // Each run has its own counter: a loop left from the last run stops at its next frame instead of
  // counting into this one.
  await page.evaluate(() => {
    const w = window as unknown as { __f: number[]; __run: number };
    const run = (w.__run = (w.__run ?? 0) + 1);
    const out: number[] = (w.__f = []);
    let last = 0;
    const tick = (t: number) => {
      if (w.__run !== run) return;
      if (last) out.push(t - last);
      last = t;
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  await act();
  return page.evaluate(() => {
    const w = window as unknown as { __f: number[]; __run: number };
    w.__run++;
    return w.__f;
  });
}

/** The same rectangles and polylines drawn on a bare canvas, one transform per frame. */
async function bareCanvas(page: Page, boardJson: string, n: number): Promise<number[]> {
  return page.evaluate(
    ({ text, n }) =>
      new Promise<number[]>((resolve) => {
        const objs = (
          JSON.parse(text) as {
            objects: Array<{ id: string; type: string; x: number; y: number; width: number; height: number; metadata: Record<string, string> }>;
          }
        ).objects;
        const byId = new Map(objs.map((o) => [o.id, o]));
        const c = document.createElement("canvas");
        c.width = innerWidth;
        c.height = innerHeight;
        c.setAttribute("aria-hidden", "true");
        c.className = "fixed inset-0 z-50";
        document.body.appendChild(c);
        const g = c.getContext("2d")!;
        const out: number[] = [];
        let last = 0;
        let i = 0;
        const draw = (t: number) => {
          if (last) out.push(t - last);
          last = t;
          g.setTransform(1, 0, 0, 1, 0, 0);
          g.clearRect(0, 0, c.width, c.height);
          g.setTransform(1, 0, 0, 1, -i * 8, 0);
          g.fillStyle = "#eef4ff";
          g.strokeStyle = "#1769e8";
          for (const o of objs) {
            if (o.type !== "SHAPE") continue;
            g.fillRect(o.x, o.y, o.width, o.height);
            g.strokeRect(o.x, o.y, o.width, o.height);
          }
          g.strokeStyle = "#68758a";
          g.beginPath();
          for (const o of objs) {
            if (o.type !== "CONNECTOR") continue;
            const a = byId.get(o.metadata.startObjectId!)!,
              b = byId.get(o.metadata.endObjectId!)!;
            const sx = a.x + a.width + 20,
              sy = a.y + a.height / 2,
              ex = b.x - 20,
              ey = b.y + b.height / 2,
              mx = (sx + ex) / 2;
            g.moveTo(sx, sy);
            g.lineTo(mx, sy);
            g.lineTo(mx, ey);
            g.lineTo(ex, ey);
          }
          g.stroke();
          if (++i < n) requestAnimationFrame(draw);
          else {
            c.remove();
            resolve(out);
          }
        };
        requestAnimationFrame(draw);
      }),
    { text: boardJson, n },
  );
}

await startServiceDouble();
try {
  await control("POST", "/__control/canvases/seed-large", { canvasId: BOARD, shapes: 5000, connectors: 1000 });
  const login = await (
    await fetch(DOUBLE_URL + "/auth/login", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
    })
  ).json();
  const boardJson = await (
    await fetch(`${DOUBLE_URL}/canvases/${BOARD}`, { headers: { authorization: `Bearer ${login.tokens.accessToken}`, "x-organisation-id": ORG } })
  ).text();

  const { page } = await launchApp();
  await signIn(page, "ada@corvanta.test");
  // tsx keeps function names with a helper the page does not have.
  await page.evaluate("globalThis.__name = (f) => f");
  await page.getByRole("button", { name: "Whiteboard", exact: true }).first().click();
  // From the click (its event's time) to the frame after the first box shows, both in the page.
  await page.evaluate(() => {
    const w = window as unknown as { __open: Promise<number> };
    w.__open = new Promise((resolve) => {
      let t0 = 0;
      addEventListener("click", (e) => (t0 ||= e.timeStamp), { capture: true, once: true });
      const mo = new MutationObserver(() => {
        if (!document.querySelector('[data-object-id="bulk-0"]')) return;
        mo.disconnect();
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t0), 0));
      });
      mo.observe(document.body, { childList: true, subtree: true });
    });
  });
  await page.getByRole("button", { name: "Open Product Launch Plan" }).click();
  const openMs = await page.evaluate(() => (window as unknown as { __open: Promise<number> }).__open);
  await page.locator('[data-object-id="bulk-0"]').waitFor({ timeout: 120_000 });
  // The same fetch, parse and first draw with no app around them, three times: the fastest.
  const reference = async () =>
    page.evaluate(
      async ({ url, token, org }) => {
        const hooks = (window as unknown as { __corvantaTest: { hostFetch(u: string, i?: RequestInit): Promise<Response> } }).__corvantaTest;
        const t0 = performance.now();
        const text = await (await hooks.hostFetch(url, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": org } })).text();
        const tFetched = performance.now();
        const objs = (
          JSON.parse(text) as {
            objects: Array<{ id: string; type: string; x: number; y: number; width: number; height: number; metadata: Record<string, string> }>;
          }
        ).objects;
        const tParsed = performance.now();
        const byId = new Map(objs.map((o) => [o.id, o]));
        const c = document.createElement("canvas");
        c.width = innerWidth;
        c.height = innerHeight;
        c.className = "fixed inset-0 z-50";
        document.body.appendChild(c);
        const g = c.getContext("2d")!;
        g.fillStyle = "#eef4ff";
        g.strokeStyle = "#1769e8";
        for (const o of objs) {
          if (o.type !== "SHAPE") continue;
          g.fillRect(o.x, o.y, o.width, o.height);
          g.strokeRect(o.x, o.y, o.width, o.height);
        }
        g.strokeStyle = "#68758a";
        g.beginPath();
        for (const o of objs) {
          if (o.type !== "CONNECTOR") continue;
          const a = byId.get(o.metadata.startObjectId!)!,
            b = byId.get(o.metadata.endObjectId!)!;
          const sx = a.x + a.width + 20,
            sy = a.y + a.height / 2,
            ex = b.x - 20,
            ey = b.y + b.height / 2,
            mx = (sx + ex) / 2;
          g.moveTo(sx, sy);
          g.lineTo(mx, sy);
          g.lineTo(mx, ey);
          g.lineTo(ex, ey);
        }
        g.stroke();
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        c.remove();
        return { total: performance.now() - t0, fetch: tFetched - t0, parse: tParsed - tFetched };
      },
      { url: `${DOUBLE_URL.replace("127.0.0.1", "localhost")}/canvases/${BOARD}`, token: login.tokens.accessToken as string, org: ORG },
    );
  const refs = [await reference(), await reference(), await reference()].sort((a, b) => a.total - b.total);
  const ref = refs[0]!;

  const box = (await page.getByTestId("board-canvas").boundingBox())!;
  const cx = box.x + box.width / 2,
    cy = box.y + box.height / 2;
  await page.mouse.move(cx, cy);
  const pan = () =>
    frames(page, async () => {
      for (let i = 0; i < 60; i++) await page.mouse.wheel(8, 0);
    });
  const panZoom1 = await pan();
  // Zoom to fit redraws every box once; the pan there is measured after that frame.
  const fitFrames = await frames(page, async () => {
    await page.keyboard.press("1");
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  });
  const panFit = await pan();
  const bare = await bareCanvas(page, boardJson, 60);

  // Back to zoom 1 at the origin; select the first 20 shapes of the top row and drag them.
  await page.keyboard.press("0");
  await page.getByRole("button", { name: "Zoom to fit" }).waitFor();
  const m = await worldMatrix(page);
  const at = (x: number, y: number) => ({ x: box.x + m[4]! + x * m[0]!, y: box.y + m[5]! + y * m[3]! });
  const a = at(-30, -30),
    b = at(19 * 200 + 60, 60);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps: 5 });
  await page.mouse.up();
  const s = at(60, 40);
  const dragFrames = await frames(page, async () => {
    await page.mouse.move(s.x, s.y);
    await page.mouse.down();
    for (let i = 1; i <= 40; i++) await page.mouse.move(s.x + i * 3, s.y + i * 2);
    await page.mouse.up();
  });

  console.log(`board: 5,000 shapes and 1,000 elbow connectors`);
  console.log(`pan at zoom 1:        ${fmt(panZoom1)}`);
  console.log(`pan at zoom to fit:   ${fmt(panFit)}`);
  console.log(`drag 20 shapes:       ${fmt(dragFrames)}`);
  console.log(`zoom to fit (key → painted): ${fitFrames.reduce((a, b) => a + b, 0).toFixed(0)} ms`);
  console.log(`bare canvas per frame: ${fmt(bare)}`);
  console.log(
    `open: click → painted ${openMs.toFixed(0)} ms; reference (fetch through the bridge ${ref.fetch.toFixed(0)} ms, parse ${ref.parse.toFixed(0)} ms, ` +
      `one bare draw, frame) ${ref.total.toFixed(0)} ms; ratio ${(openMs / ref.total).toFixed(2)}× (goal ≤ 3×)`,
  );
  console.log(
    `load: ${(await import("node:os"))
      .loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
} catch (e) {
  console.error("whiteboard figures failed:", e);
} finally {
  await closeLaunchedApps();
  process.exit(0);
}
