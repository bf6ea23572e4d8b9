// Recalculating a 100,000-cell sheet (10,000 rows: five columns of numbers, five of formulas — a row
// chain, a SUM over the row, IF, VLOOKUP into a small table, a mix) after one input changes: the
// editor's full active-sheet pass against HyperFormula recomputing the same sheet after the same
// change. Prints figures; never fails on time.
// Run: (cd bench && npm ci) && node --import tsx bench/sheet_recalc_bench.mts
// The interface's own copy of the CRDT library, so the workbook and the document agree.
import * as Y from "../web/node_modules/yjs/dist/yjs.mjs";
import { Workbook } from "../web/office/sheet/model/workbook.ts";
import { sheetValues } from "../web/office/sheet/model/recalc.ts";
import { cellKey } from "../web/office/sheet/formula/refs.ts";

const ROWS = 10_000;
const RUNS = Number(process.env.RUNS ?? 15);

function grid(): string[][] {
  const rows: string[][] = [];
  for (let r = 1; r <= ROWS; r++) {
    const nums = [r % 97, (r * 7) % 101, (r * 13) % 89, (r * 3) % 50, r % 10].map(String);
    rows.push([
      ...nums,
      r === 1 ? "=A1" : `=F${r - 1}+A${r}`,
      `=SUM(A${r}:E${r})`,
      `=IF(A${r}>50,B${r},C${r})`,
      `=VLOOKUP(E${r},$L$1:$M$10,2)`,
      `=G${r}*2+H${r}-I${r}`,
    ]);
  }
  for (let i = 0; i < 10; i++) {
    rows[i][11] = String(i);
    rows[i][12] = String(i * 100);
  }
  return rows;
}

const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[s.length >> 1], p90: s[Math.floor(s.length * 0.9)], min: s[0] };
};
const fmt = (x: { median: number; p90: number; min: number }) => `median ${x.median.toFixed(1)} ms, p90 ${x.p90.toFixed(1)} ms, min ${x.min.toFixed(1)} ms`;

const data = grid();

// Ours: the shared document, its local index, and one evaluation pass per change.
const book = new Workbook(new Y.Doc());
book.ensureSheets();
book.setCells(
  "main",
  data.flatMap((row, r) => row.map((v, c) => ({ r, c, v })).filter((e) => e.v !== undefined)),
);
sheetValues(book, "main");
const ours: number[] = [];
let check = 0;
for (let i = 0; i < RUNS; i++) {
  book.setCells("main", [{ r: 0, c: 0, v: String(i + 1) }]);
  const t = performance.now();
  const values = sheetValues(book, "main");
  ours.push(performance.now() - t);
  check = values.get(cellKey(ROWS - 1, 5)) as number;
}

// HyperFormula: the same sheet, the same change, its own recalculation (bench/'s own package).
const { HyperFormula } = await import("hyperformula").catch(() => {
  console.log(`ours (full active-sheet pass): ${fmt(stats(ours))}; HyperFormula is not installed: run npm ci in bench/`);
  process.exit(0);
});
const hf = HyperFormula.buildFromArray(
  data.map((row) => row.map((v) => (v === undefined ? null : v.startsWith("=") ? v : Number(v)))),
  { licenseKey: "gpl-v3" },
);
const theirs: number[] = [];
let theirCheck = 0;
for (let i = 0; i < RUNS; i++) {
  const t = performance.now();
  hf.setCellContents({ sheet: 0, row: 0, col: 0 }, [[i + 1]]);
  theirCheck = hf.getCellValue({ sheet: 0, row: ROWS - 1, col: 5 }) as number;
  theirs.push(performance.now() - t);
}

console.log(`sheet recalculation, ${ROWS} × 10 cells, one input changed, ${RUNS} runs`);
console.log(`  ours (full active-sheet pass): ${fmt(stats(ours))}`);
console.log(`  HyperFormula (its recalculation): ${fmt(stats(theirs))}`);
console.log(`  ratio of medians: ${(stats(ours).median / stats(theirs).median).toFixed(2)}×; last chain value ours ${check}, theirs ${theirCheck}`);
