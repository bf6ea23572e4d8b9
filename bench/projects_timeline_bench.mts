// Timeline of 1,000 tasks (and 60 with every dependency arrow): data to painted chart and the
// Month → Week change, against a bare SVG of as many bars of the same sizes (the drawn bars' sizes
// repeated down all the rows; the chart itself draws only the rows in its scrolled box) drawn in
// the same page, in the real app against the double. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/projects_timeline_bench.mts
import { launchApp } from "../e2e/lib/app.ts";
import { startServiceDouble } from "../e2e/lib/double.ts";
import { signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 5);
// A double on a port of its own (another run may hold the default one), the app pointed at it.
const d = await startServiceDouble();
const make = async (name: string, count: number, chain: boolean) =>
  (
    await (
      await fetch(d.url + "/__control/projects/bench", {
        method: "POST",
        headers: { "content-type": "application/json" },
        body: JSON.stringify({ name, count, chain }),
      })
    ).json()
  ).id as string;
const big = await make("Bench 1000", 1000, false);
const arrows = await make("Bench 60", 60, true);
const app = await launchApp();
try {
  await signIn(app.page, "ada@corvanta.test");
  await app.page.getByRole("button", { name: "Timeline" }).first().click();
  await app.page.getByRole("img", { name: "Gantt chart" }).waitFor();
  const run = (projectId: string, count: number, arrowsWanted: number) =>
    app.page.evaluate(
      `(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const until = async (ok) => { for (;;) { if (ok()) return; await new Promise((r) => requestAnimationFrame(r)); } };
      const select = document.querySelector('select[aria-label="Select project"]');
      const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      const choose = (id) => { setter.call(select, id); select.dispatchEvent(new Event("change", { bubbles: true })); };
      const chart = () => document.querySelector('[aria-label="Gantt chart"]');
      const bars = () => chart()?.querySelectorAll('[data-kind="bar"]').length ?? 0;
      // Every row laid out: the chart is as tall as all of them (it draws those in view).
      const laid = () => +(chart()?.getAttribute("height") ?? 0) >= ${count} * 39;
      const arrows = () => chart()?.querySelectorAll('[data-kind="dependency"]').length ?? 0;
      const other = [...select.options].map((o) => o.value).find((v) => v !== ${JSON.stringify(projectId)});
      const button = (name) => [...document.querySelectorAll("button")].find((b) => b.textContent === name);
      const out = { cold: 0, warm: [], week: [], bare: [], bareWeek: [] };
      let t0 = performance.now();
      choose(${JSON.stringify(projectId)});
      await until(() => laid() && bars() > 0 && arrows() >= ${arrowsWanted});
      await frame();
      out.cold = performance.now() - t0;
      const drawn = [...chart().querySelectorAll('[data-kind="bar"] rect:first-of-type')].map((r) => [+r.getAttribute("x"), +r.getAttribute("width")]);
      const geometry = Array.from({ length: ${count} }, (_, i) => [drawn[i % drawn.length][0], 62 + i * 39, drawn[i % drawn.length][1]]);
      const w = +chart().getAttribute("width"), h = +chart().getAttribute("height");
      for (let i = 0; i < ${ROUNDS}; i++) {
        choose(other);
        await until(() => !laid());
        await frame();
        t0 = performance.now();
        choose(${JSON.stringify(projectId)});
        await until(() => laid() && bars() > 0 && arrows() >= ${arrowsWanted});
        await frame();
        out.warm.push(performance.now() - t0);
        t0 = performance.now();
        button("Week").click();
        await until(() => [...chart().querySelectorAll("text")].some((t) => /^W\\d+$/.test(t.textContent)));
        await frame();
        out.week.push(performance.now() - t0);
        button("Month").click();
        await until(() => ![...chart().querySelectorAll("text")].some((t) => /^W\\d+$/.test(t.textContent)));
        await frame();
        // The same bars as a bare SVG: a background and a progress rect and a label each.
        const bare = (scale) => {
          const ns = "http://www.w3.org/2000/svg";
          const svg = document.createElementNS(ns, "svg");
          svg.setAttribute("width", String(w * scale)); svg.setAttribute("height", String(h));
          for (const [x, y, width] of geometry) {
            const g = document.createElementNS(ns, "g");
            for (const part of [width, width / 2]) {
              const r = document.createElementNS(ns, "rect");
              r.setAttribute("x", String(x * scale)); r.setAttribute("y", String(y)); r.setAttribute("width", String(part * scale)); r.setAttribute("height", "21");
              g.appendChild(r);
            }
            const t = document.createElementNS(ns, "text");
            t.setAttribute("x", String((x + width) * scale + 4)); t.setAttribute("y", String(y + 15)); t.textContent = "50%";
            g.appendChild(t);
            svg.appendChild(g);
          }
          return svg;
        };
        t0 = performance.now();
        const s1 = bare(1);
        chart().parentElement.appendChild(s1);
        await frame();
        out.bare.push(performance.now() - t0);
        t0 = performance.now();
        const s2 = bare(2);
        s1.replaceWith(s2);
        await frame();
        out.bareWeek.push(performance.now() - t0);
        s2.remove();
        await frame();
      }
      const med = (a) => a.sort((x, y) => x - y)[Math.floor(a.length / 2)];
      return { cold: out.cold, warm: med(out.warm), week: med(out.week), bare: med(out.bare), bareWeek: med(out.bareWeek) };
    })()`,
    ) as Promise<{ cold: number; warm: number; week: number; bare: number; bareWeek: number }>;
  for (const [label, id, count, wanted] of [
    ["1,000 tasks", big, 1000, 0],
    ["60 tasks, 59 arrows", arrows, 60, 59],
  ] as const) {
    const f = await run(id, count, wanted);
    console.log(
      `timeline ${label}: data → painted chart ${f.warm.toFixed(1)} ms (first load with fetch ${f.cold.toFixed(1)} ms), bare SVG ${f.bare.toFixed(1)} ms, ratio ${(f.warm / f.bare).toFixed(2)}×; ` +
        `Month → Week ${f.week.toFixed(1)} ms vs bare ${f.bareWeek.toFixed(1)} ms, ratio ${(f.week / f.bareWeek).toFixed(2)}× (goal ≤ 3× and < 100 ms)`,
    );
  }
} finally {
  console.log(
    `load: ${(await import("node:os"))
      .loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
  await app.close();
  await d.close();
}
process.exit(0);
