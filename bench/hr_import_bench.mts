// HR import figures in the real app against the double:
// - a 5 MB CSV and a 5 MB XLSX chosen in "New data migration": the choice to the columns painted
//   (the header read), then the upload and Next to the mapping rows painted, against papaparse and
//   exceljs reading the same bytes alone in a bare page of the same Chromium;
// - a 5,000-row file chosen in "Import employees": the choice to the preview painted (the count line,
//   the first rows and the warnings), against papaparse alone on the same text in that bare page,
//   painting the same count line, as many first rows, the cut-off line and the same warnings.
// Times are taken inside each page, from the file input's change to the frame after the state shows.
// The app and the bare page are taken in turns (one run of each, then the next), so both meet the same
// load; the ratio is of the medians, with the spread of the runs' own ratios beside it.
// Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_import_bench.mts
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { createRequire } from "node:module";
import { loadavg } from "node:os";
import type { AddressInfo } from "node:net";
import type { Page } from "playwright-core";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const e2eRequire = createRequire(join(import.meta.dirname, "../e2e/package.json"));
const ExcelJS = e2eRequire("exceljs") as typeof import("../e2e/node_modules/exceljs/index.d.ts").default;
const { chromium } = e2eRequire("playwright-core") as typeof import("../e2e/node_modules/playwright-core/index.d.ts");
const WEB = join(import.meta.dirname, "../web/node_modules");

const RUNS = Number(process.env.RUNS ?? 5);
// The quick import is cheap enough for more rounds; its ratio needs them to hold still.
const QUICK_RUNS = Number(process.env.QUICK_RUNS ?? 15);
// MIGRATION=0 leaves out the migration's reads (the XLSX's take seconds each).
const MIGRATION = process.env.MIGRATION !== "0";
const LIMIT = 5_242_880;
const STAFF = 5_000;

// ---- the files ----
const FIRST = ["Asha", "Ravi", "Lena", "Omar", "Priya", "Jonas", "Mira", "Kenji", "Sofia", "Idris"];
const LAST = ["Rao", "Menon", "Vogel", "Haddad", "Nair", "Weber", "Okafor", "Mori", "Rossi", "Farouk"];
const DEPTS = ["Engineering", "Design", "Research Lab", "Narnia"];
const header = ["Employee ID", "Full Name", "Work Email", "Department", "Designation", "Date of Joining", "Employment Type", "Work Location City"];
const personRow = (i: number) => [
  `E-${i}`,
  `${FIRST[i % 10]} ${LAST[(i * 7) % 10]}`,
  `p${i}@corvanta.test`,
  DEPTS[i % 4]!,
  "Engineer",
  "2024-01-15",
  "Full-Time",
  "Pune",
];
const quote = (c: string) => (/[",\n]/.test(c) ? `"${c.replace(/"/g, '""')}"` : c);

/** A CSV just under the migration's limit; its header quotes a comma. */
function bigCsv(): Buffer {
  const lines = [["Employee ID", "Name, Full", ...header.slice(2)].map(quote).join(",")];
  let size = lines[0]!.length + 1;
  for (let i = 1; ; i++) {
    const line = personRow(i).map(quote).join(",");
    if (size + line.length + 1 > LIMIT - 64) break;
    lines.push(line);
    size += line.length + 1;
  }
  return Buffer.from(lines.join("\n") + "\n");
}

async function xlsxOf(rows: number): Promise<Buffer> {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet("People");
  ws.addRow(header);
  for (let i = 1; i <= rows; i++) ws.addRow(personRow(i));
  return Buffer.from(await wb.xlsx.writeBuffer());
}

/** An XLSX just under the limit: rows scaled from a first measure, then trimmed. */
async function bigXlsx(): Promise<Buffer> {
  const probe = await xlsxOf(10_000);
  let rows = Math.floor((10_000 * LIMIT * 0.97) / probe.length);
  for (;;) {
    const x = await xlsxOf(rows);
    if (x.length <= LIMIT) return x;
    rows = Math.floor(rows * 0.97);
  }
}

function staffCsv(): Buffer {
  const lines = ["firstName,lastName,workEmail,department,designation,managerEmail,joiningDate,employmentType,gender"];
  for (let i = 1; i <= STAFF; i++)
    lines.push(
      [
        FIRST[i % 10],
        `${LAST[(i * 3) % 10]}${i}`,
        `s${i}@corvanta.test`,
        DEPTS[i % 4],
        i % 9 ? "Engineer" : "Astronaut",
        i % 5 ? "hana@corvanta.test" : "nobody@corvanta.test",
        "2024-03-01",
        i % 7 ? "Full-Time" : "Permanent",
        i % 2 ? "Female" : "Male",
      ].join(","),
    );
  return Buffer.from(lines.join("\r\n") + "\r\n");
}

// ---- timing inside a page ----
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
/** The ratio of the medians, and the spread (lowest to highest) of each turn's own ratio. */
const ratio = (app: number[], ref: number[]) => {
  const turns = app.map((t, i) => t / ref[i]!).sort((x, y) => x - y);
  return `${(median(app) / median(ref)).toFixed(2)}x (turns ${turns[0]!.toFixed(2)}-${turns[turns.length - 1]!.toFixed(2)}x)`;
};
const loadNow = () =>
  loadavg()
    .map((x) => x.toFixed(2))
    .join(" ");
const ms = (t: number) => `${t.toFixed(0)} ms`;

/**
 * Arms a watch in the page: the time from the next change of the input to the frame after `ready`
 * holds. Started before the file is set, so the call's own round trip is not counted. The code goes
 * in as an expression: the app's policy refuses code made from strings at run time.
 */
const watch = (page: Page, input: string, ready: string) =>
  page.evaluate(`new Promise((resolve) => {
    let t0 = 0;
    const onChange = (e) => { if (e.target.matches && e.target.matches(${JSON.stringify(input)})) t0 = performance.now(); };
    document.addEventListener("change", onChange, true);
    const tick = () => {
      if (t0 && (${ready})) {
        document.removeEventListener("change", onChange, true);
        setTimeout(() => resolve(performance.now() - t0), 0);
      } else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  })`) as Promise<number>;

/** Time from now to the frame after `ready` holds, in the page. */
const until = (page: Page, ready: string) =>
  page.evaluate(`new Promise((resolve) => {
    const t0 = performance.now();
    const tick = () => ((${ready}) ? setTimeout(() => resolve(performance.now() - t0), 0) : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  })`) as Promise<number>;

const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);
const csv = bigCsv();
const xlsx = await bigXlsx();
const staff = staffCsv();
const XLSX_MIME = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

// ---- the same reading alone in a bare page of the same Chromium, open beside the app ----
const served: Record<string, [string, Buffer | string]> = {
  "/": ["text/html", "<!doctype html><div id=out></div>"],
  "/papaparse.js": ["text/javascript", readFileSync(join(WEB, "papaparse/papaparse.min.js"))],
  "/exceljs.js": ["text/javascript", readFileSync(join(WEB, "exceljs/dist/exceljs.min.js"))],
  "/people.csv": ["text/csv", csv],
  "/people.xlsx": [XLSX_MIME, xlsx],
  "/staff.csv": ["text/csv", staff],
};
const server = createServer((req, res) => {
  const f = served[req.url ?? "/"];
  if (!f) return void res.writeHead(404).end();
  res.writeHead(200, { "content-type": f[0] }).end(f[1]);
}).listen(0, "127.0.0.1");
await new Promise((r) => server.once("listening", r));
const browser = await chromium.launch({ executablePath: "/usr/lib/chromium/chromium", headless: false, args: ["--no-sandbox", "--test-type"] });
const barePage = await browser.newPage();
await barePage.goto(`http://127.0.0.1:${(server.address() as AddressInfo).port}/`);
await barePage.addScriptTag({ url: "/papaparse.js" });
await barePage.addScriptTag({ url: "/exceljs.js" });
// An expression, not a function: the bundler's helpers named in a function's text are not in the page.
await barePage.evaluate(`(async () => {
  const out = document.getElementById("out");
  const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
  const fileOf = async (path) => new File([await (await fetch(path)).blob()], path.slice(1));
  const files = { csv: await fileOf("/people.csv"), xlsx: await fileOf("/people.xlsx"), staff: await fileOf("/staff.csv") };
  const papa = async (file) => {
    const rows = Papa.parse(await file.text(), { delimiter: ",", skipEmptyLines: "greedy" }).data;
    return rows.length + " " + rows[0].join(" ");
  };
  // The staff preview as a plain page would paint it: the count line, the first rows (as many as the
  // app draws), the cut-off line and the warnings. The warnings' texts are the app's own, handed in
  // once: working them out is the app's rules, which the goal leaves room for.
  let preview = { rows: 0, more: "", warnings: [] };
  window.__preview = (p) => { preview = p; };
  const cell = (text) => { const td = document.createElement("td"); td.textContent = text; td.title = text; return td; };
  const staffPreview = async (file) => {
    const data = Papa.parse(await file.text(), { delimiter: ",", skipEmptyLines: true }).data;
    const head = data[0];
    const at = (name) => head.indexOf(name);
    const [first, last, email, dep, joined] = ["firstName", "lastName", "workEmail", "department", "joiningDate"].map(at);
    out.textContent = "";
    const count = document.createElement("p");
    count.textContent = (data.length - 1) + " employees ready to import.";
    const box = document.createElement("div");
    box.style.cssText = "max-height:224px;overflow:auto";
    const table = document.createElement("table");
    table.style.cssText = "table-layout:fixed;width:100%;font-size:12px";
    table.innerHTML = "<thead><tr><th>Name</th><th>Email</th><th>Department</th><th>Joining</th></tr></thead>";
    const body = document.createElement("tbody");
    for (let i = 1; i <= preview.rows && i < data.length; i++) {
      const r = data[i];
      const tr = document.createElement("tr");
      tr.style.height = "24px";
      tr.append(cell(r[first] + " " + r[last]), cell(r[email]), cell(r[dep]), cell(r[joined]));
      body.append(tr);
    }
    table.append(body);
    box.append(table);
    const more = document.createElement("p");
    more.textContent = preview.more;
    const list = document.createElement("ul");
    for (const w of preview.warnings) {
      const li = document.createElement("li");
      li.textContent = w;
      list.append(li);
    }
    out.append(count, box, more, list);
    return null;
  };
  const work = {
    csv: () => papa(files.csv),
    xlsx: async () => {
      const wb = new ExcelJS.Workbook();
      await wb.xlsx.load(await files.xlsx.arrayBuffer());
      return String(wb.worksheets[0].getRow(1).values);
    },
    staff: () => staffPreview(files.staff),
  };
  window.__bare = async (kind) => {
    const t0 = performance.now();
    const text = await work[kind]();
    if (text !== null) out.textContent = text;
    await frame();
    return performance.now() - t0;
  };
})()`);
const bare: Record<"csv" | "xlsx" | "staff", number[]> = { csv: [], xlsx: [], staff: [] };
/** One run of the bare page; the first of each kind (loading its code paths) is left out, as the app's is. */
const bareRun = async (kind: "csv" | "xlsx" | "staff", keep: boolean) => {
  const t = (await barePage.evaluate(`window.__bare(${JSON.stringify(kind)})`)) as number;
  if (keep) bare[kind].push(t);
};

const loadAtStart = loadNow();
const app = await launchApp({ normalPriority: true });
const figures: Record<string, { columns: number[]; upload: number[]; mapping: number[] }> = {};
const quick: number[] = [];
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  await page.evaluate(() => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView("integrations"));
  await page.getByRole("button", { name: "New migration" }).click();
  const wizard = page.getByRole("dialog", { name: "New data migration" });
  await wizard.getByRole("button", { name: /^CSV file/ }).click();
  await wizard.getByRole("checkbox", { name: "Employees", exact: true }).check();
  const FILE = '[data-testid="migration-file"]';
  const columns = header.length;
  for (const [kind, bytes, mimeType] of MIGRATION
    ? ([
        ["csv", csv, "text/csv"],
        ["xlsx", xlsx, XLSX_MIME],
      ] as const)
    : []) {
    const f = (figures[kind] = { columns: [], upload: [], mapping: [] });
    // The first choice loads the reader; it is left out of the figures, as the bare page's first is.
    for (let run = 0; run <= RUNS; run++) {
      const name = `people-${run}.${kind}`;
      const shown = `[...document.querySelectorAll('[role=dialog] button')].some((b) => b.textContent === ${JSON.stringify("Replace: " + name)})`;
      const read = watch(page, FILE, shown);
      await wizard.getByTestId("migration-file").setInputFiles({ name, mimeType, buffer: bytes });
      const columnsMs = await read;
      const uploadMs = await until(page, `!document.evaluate("//*[@role='dialog']//button[.='Next']", document, null, 9, null).singleNodeValue.disabled`);
      const rows = until(page, `document.querySelectorAll('[data-testid="mapping-row"]').length === ${columns}`);
      await wizard.getByRole("button", { name: "Next" }).click();
      const mappingMs = await rows;
      if (run) {
        f.columns.push(columnsMs);
        f.upload.push(uploadMs);
        f.mapping.push(mappingMs);
      }
      await wizard.getByRole("button", { name: "Back" }).click();
      await bareRun(kind, run > 0);
    }
  }
  await page.keyboard.press("Escape");
  await wizard.waitFor({ state: "detached" });

  await page.evaluate(() => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView("onboarding"));
  for (let run = 0; run <= QUICK_RUNS; run++) {
    await page.getByRole("button", { name: "Import CSV" }).click();
    const dialog = page.getByRole("dialog", { name: "Import employees" });
    await dialog.getByRole("button", { name: "Import 0 employees" }).waitFor();
    // The lists the rows are matched against are read when the dialog first opens; the first run,
    // left out, is the one that may not find them yet.
    // Painted: the count, the preview's first row and the warnings.
    const ready = `!!document.querySelector('[data-testid="import-preview"] [data-testid="import-row"]') && !!document.querySelector('[data-testid="import-warnings"]') && [...document.querySelectorAll('[data-testid="import-preview"] p')].some((p) => p.textContent === "${STAFF} employees ready to import.")`;
    const t = watch(page, '[data-testid="import-file"]', ready);
    await dialog.getByTestId("import-file").setInputFiles({ name: `staff-${run}.csv`, mimeType: "text/csv", buffer: staff });
    const took = await t;
    await dialog.getByText(`${STAFF} employees ready to import.`).waitFor();
    if (run) quick.push(took);
    else
      await barePage.evaluate(
        `window.__preview(${JSON.stringify(
          await page.evaluate(() => ({
            rows: document.querySelectorAll('[data-testid="import-row"]').length,
            more: [...document.querySelectorAll('[data-testid="import-preview"] > p')].at(-1)?.textContent ?? "",
            warnings: [...document.querySelectorAll('[data-testid="import-warnings"] li')].map((li) => li.textContent),
          })),
        )})`,
      );
    await dialog.getByRole("button", { name: "Cancel" }).click();
    await dialog.waitFor({ state: "detached" });
    await bareRun("staff", run > 0);
  }
  console.log("app (ms):", JSON.stringify({ ...figures, quick }));
  console.log("bare page (ms):", JSON.stringify(bare));
} finally {
  await app.close();
  await browser.close();
  server.close();
  await d.close();
}

const mb = (b: Buffer) => (b.length / 1048576).toFixed(2);
for (const [kind, bytes, ref] of MIGRATION
  ? ([
      ["CSV", csv, bare.csv],
      ["XLSX", xlsx, bare.xlsx],
    ] as const)
  : []) {
  const f = figures[kind.toLowerCase()]!;
  console.log(
    `migration ${kind} ${mb(bytes)} MB: choice to columns painted ${ms(median(f.columns))}; ` +
      `bare page reading the whole file ${ms(median(ref))}: ${ratio(f.columns, ref)} (goal within 1.5x)`,
  );
  console.log(`  then the upload to Next ready ${ms(median(f.upload))}, Next to the ${header.length} mapping rows painted ${ms(median(f.mapping))}`);
}
console.log(
  `quick import ${STAFF} rows (${mb(staff)} MB): choice to preview painted ${ms(median(quick))}; ` +
    `papaparse alone in the bare page, painting the same count, first rows and warnings ${ms(median(bare.staff))}: ${ratio(quick, bare.staff)} (goal within 2x)`,
);
console.log(
  `medians of ${MIGRATION ? `${RUNS} migration runs and ` : ""}${QUICK_RUNS} quick imports after a first, in turns; load average ${loadAtStart} at the start, ${loadNow()} at the end`,
);
process.exit(0);
