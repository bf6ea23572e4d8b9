import { Blob as NodeBlob } from "node:buffer";
// Imported with the file, not inside a case: loading it cold on a busy machine outlasts a case's time.
import ExcelJS from "exceljs";
import { describe, expect, it, vi } from "vitest";
import { chooseFile, MAX_FILE_BYTES, TOO_LARGE } from "./choose-file";
import { HEAD_BYTES, XLSX_HEAD_ROWS, readCsvText, readHead } from "./csv";
import {
  buildMapping,
  candidateColumns,
  choiceLabel,
  columnsFor,
  isCandidateView,
  mappingSensitiveText,
  moduleOf,
  previewSensitiveText,
  sensitiveLabels,
  suggest,
  SYNONYM_COUNT,
  templateName,
} from "./fields";
import {
  canCancel,
  canRollback,
  ITEMS_PAGE,
  jobCounters,
  jobTitle,
  moduleChip,
  nextItemsSkip,
  pollInterval,
  rollbackCounts,
  rollbackQuestion,
  runQuestion,
  type MigrationJob,
} from "./jobs";
import { aliasOf, buildRows, cutOff, HEADER_WARNING, NAMES_WARNING, resultLine, resultSummary } from "./quick-import";

// jsdom's Blob cannot read its bytes; Node's can.
const fileOf = (parts: Array<string | Uint8Array<ArrayBuffer>>, name: string) => Object.assign(new NodeBlob(parts) as unknown as Blob, { name }) as File;

describe("the CSV reader", () => {
  it.each([
    [
      "plain rows, last without a line end",
      "a,b\n1,2",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "a quoted comma and doubled quotes",
      'a,b\n"x, y","say ""hi"""\n',
      [
        ["a", "b"],
        ["x, y", 'say "hi"'],
      ],
    ],
    [
      "a quoted line break",
      'a,b\n"line\none",2\n',
      [
        ["a", "b"],
        ["line\none", "2"],
      ],
    ],
    [
      "CR row ends",
      "a,b\r1,2\r3,4",
      [
        ["a", "b"],
        ["1", "2"],
        ["3", "4"],
      ],
    ],
    [
      "CR LF row ends",
      "a,b\r\n1,2\r\n",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "mixed row ends",
      "a,b\r\n1,2\n3,4\r5,6",
      [
        ["a", "b"],
        ["1", "2"],
        ["3", "4"],
        ["5", "6"],
      ],
    ],
    [
      "blank rows dropped",
      "a,b\n\n , \n,\n1,2\n",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
    [
      "a leading BOM",
      "\uFEFFa,b\n1,2",
      [
        ["a", "b"],
        ["1", "2"],
      ],
    ],
  ])("%s", async (_name, text, rows) => {
    expect(await readCsvText(text)).toEqual(rows);
  });
});

describe("the migration header read (first two records, as the service parses them)", () => {
  it.each([
    ["a quoted comma", "x.csv", '"Name, Full",Email\n"Ada, L",ada@x.test\n', ["Name, Full", "Email"], ["Ada, L", "ada@x.test"]],
    ["a quoted line break", "x.csv", '"Home\naddress",Email\nStreet 1,ada@x.test\n', ["Home\naddress", "Email"], ["Street 1", "ada@x.test"]],
    ["a BOM and CR LF", "x.csv", "\uFEFFFirst,Last\r\nAda,L\r\n", ["First", "Last"], ["Ada", "L"]],
    ["tabs for a .tsv, commas kept", "x.tsv", "First\tLast, name\nAda\tL\n", ["First", "Last, name"], ["Ada", "L"]],
  ])("%s", async (_n, name, text, header, second) => {
    expect(await readHead(fileOf([text], name))).toEqual({ header, second });
  });

  it("reads only the start of a large file, and grows the read when the second record runs past it", async () => {
    const long = "x".repeat(HEAD_BYTES + 10);
    const body = "z,z\n".repeat(300_000);
    const file = fileOf([`A,B\n"${long}",2\n`, body], "big.csv");
    const slice = vi.spyOn(file, "slice");
    const head = await readHead(file);
    expect(head.header).toEqual(["A", "B"]);
    expect(head.second).toEqual([long, "2"]);
    expect(slice.mock.calls.map((c) => c[1])).toEqual([HEAD_BYTES, HEAD_BYTES * 2]);
  });

  it("reads an XLSX file's first sheet", async () => {
    const wb = new ExcelJS.Workbook();
    wb.addWorksheet("People").addRows([
      ["Emp. Code", "Name, Full"],
      ["E1", "Ada"],
      ["E2", "Bo"],
    ]);
    wb.addWorksheet("Other").addRows([["Nope"]]);
    const bytes = new Uint8Array(await wb.xlsx.writeBuffer());
    expect(await readHead(fileOf([bytes], "x.xlsx"))).toEqual({ header: ["Emp. Code", "Name, Full"], second: ["E1", "Ada"] });
  });

  // Only a sheet's first rows go to the reader: what comes back must be what the whole workbook gives.
  it.each([
    ["a long sheet", 0, ["E1", "2024-01-15", "1234.5"]],
    ["blank rows past the rows first read, the header after them", XLSX_HEAD_ROWS + 5, ["E1", "2024-01-15", "1234.5"]],
  ])("reads an XLSX file's header from %s", async (_n, blanks, second) => {
    const wb = new ExcelJS.Workbook();
    const ws = wb.addWorksheet("People");
    for (let i = 0; i < blanks; i++) ws.addRow(["  ", ""]);
    ws.addRow(["Emp. Code", "Joined", "Salary"]);
    ws.addRow(["E1", "2024-01-15", 1234.5]);
    for (let i = 2; i <= XLSX_HEAD_ROWS * 3; i++) ws.addRow([`E${i}`, "x", i]);
    const bytes = new Uint8Array(await wb.xlsx.writeBuffer());
    expect(await readHead(fileOf([bytes], "x.xlsx"))).toEqual({ header: ["Emp. Code", "Joined", "Salary"], second });
  });
});

describe("choosing the migration file", () => {
  it("refuses a file over 5 MB before reading or uploading anything, else reads the header, then uploads with the organisation", async () => {
    const deps = { readHead: vi.fn(readHead), upload: vi.fn(async () => ({ id: "f1" })) };
    const big = fileOf([new Uint8Array(MAX_FILE_BYTES + 1)], "big.csv");
    await expect(chooseFile(big, "org-1", "employees", () => {}, deps)).rejects.toThrow(TOO_LARGE);
    expect(deps.readHead).not.toHaveBeenCalled();
    expect(deps.upload).not.toHaveBeenCalled();
    const seen: string[][] = [];
    const id = await chooseFile(fileOf(["Emp. Code,Work Location City\n1,Pune\n"], "a.csv"), "org-1", "employees", (c) => seen.push(c.columns), deps);
    expect([id, seen]).toEqual(["f1", [["Emp. Code", "Work Location City"]]]);
    expect(deps.upload).toHaveBeenCalledWith(expect.anything(), { resourceType: "organisation", resourceId: "org-1" });
  });
});

describe("quick import", () => {
  it.each([
    ["First Name", "firstName"],
    ["last_name", "lastName"],
    ["E-mail", "workEmail"],
    ["Emp No", "employeeNumber"],
    ["Job Title", "designation"],
    ["Manager", "manager"],
    ["DOB", "dateOfBirth"],
    ["Sex", "gender"],
    ["Emergency Contact Phone", "emergencyContactPhone"],
    ["Salary", undefined],
  ])("header %s → %s", (h, field) => expect(aliasOf(h)).toBe(field));

  const lists = {
    departments: [{ id: "d1", name: "Engineering" }],
    designations: [
      { id: "g1", title: "Engineer" },
      { id: "g2", name: "Old Title" },
    ],
    employees: [{ id: "m1", firstName: "M", lastName: "Gr", workEmail: "boss@x.test" }],
  };

  it("builds rows with the first column of each field, normalised values and a warning per value left out", () => {
    const rows = [
      ["firstName", "lastName", "Email", "email", "type", "gender", "department", "title", "manager"],
      ["Ada", "Love", " ADA@X.TEST ", "other@x.test", "Full-Time", "Male", "engineering", "old title", "BOSS@x.test"],
      ["Bo", "", "", "", "Permanent", "robot", "Sales", "Chief", "nobody@x.test"],
      ["", "Solo", "", "", "part time", "prefer not to say", "", "", ""],
    ];
    const out = buildRows(rows, lists);
    expect(out.rows).toEqual([
      {
        row: 2,
        body: {
          firstName: "Ada",
          lastName: "Love",
          workEmail: "ada@x.test",
          employmentType: "full_time",
          gender: "male",
          departmentId: "d1",
          designationId: "g2",
          managerEmployeeId: "m1",
        },
        department: "Engineering",
      },
      { row: 3, body: { firstName: "Bo" } },
      { row: 4, body: { lastName: "Solo", employmentType: "part_time", gender: "prefer_not_to_say" } },
    ]);
    expect(out.warnings).toEqual([
      'Row 3: unknown employment type "Permanent" — defaulted to full_time.',
      'Row 3: unknown gender "robot" — left blank.',
      'Row 3: department "Sales" not found — left blank.',
      'Row 3: designation "Chief" not found — left blank.',
      'Row 3: manager "nobody@x.test" not found — left blank.',
      "Row 3: missing first or last name — this row will fail.",
      "Row 4: missing first or last name — this row will fail.",
    ]);
  });

  it.each([
    ["only a header row", [["firstName", "lastName"]], HEADER_WARNING],
    [
      "no name columns",
      [
        ["name", "email"],
        ["Ada", "a@x"],
      ],
      NAMES_WARNING,
    ],
  ])("%s gives no rows and its warning", (_n, rows, warning) => {
    expect(buildRows(rows, lists)).toEqual({ rows: [], warnings: [warning] });
  });

  it.each([
    [50, 50, null],
    [51, 50, "…and 1 more"],
    [120, 50, "…and 70 more"],
  ])("%i rows show %i and %s", (n, shown, more) => {
    const out = cutOff(
      Array.from({ length: n }, (_, i) => i),
      50,
    );
    expect([out.shown.length, out.more]).toEqual([shown, more]);
  });

  it("words the result", () => {
    expect(resultSummary({ created: 3, invited: 2 }, true)).toBe("3 employees created, 2 invited.");
    expect(resultSummary({ created: 3 }, false)).toBe("3 employees created.");
    expect(resultLine({ row: 4, name: "Ada Love", error: "boom" })).toBe("Row 4 (Ada Love) — boom");
    expect(resultLine({ row: 5, error: "boom" })).toBe("Row 5 — boom");
  });
});

describe("migration suggestions and mapping", () => {
  it("holds the 107 synonyms", () => expect(SYNONYM_COUNT).toBe(107));

  it.each([
    ["Emp. Code", "employees", "employee_number"],
    ["Work Location City", "employees", "location"],
    ["E-Mail", "employees", "work_email"],
    ["Reporting To", "employees", "manager_email"],
    ["Personal Email Address", "employees", "personal_email"],
    ["Favourite colour", "employees", ""],
    ["Full Name", "departments", ""],
    ["Emp Code", "leave", "employee_number"],
    ["Department", "designations", "department"],
  ])("%s in %s → %s", (column, module, field) => expect(suggest(column, module)).toBe(field));

  it("marks required and sensitive fields in the choice", () => {
    const fields = moduleOf("employees")!.fields;
    expect(["first_name", "pan_number", "phone"].map((k) => choiceLabel(fields.find((x) => x.key === k)!))).toEqual([
      "First Name *",
      "PAN / Tax ID (sensitive)",
      "Phone",
    ]);
  });

  it("maps the columns whose field belongs to the module, lower-casing the three e-mails", () => {
    const columns = ["Mail", "Boss", "Dept", "Notes", "Private"];
    const choice = { Mail: "work_email", Boss: "manager_email", Dept: "department", Notes: "", Private: "personal_email" };
    expect(buildMapping(columns, choice, "employees")).toEqual([
      { sourceField: "Mail", targetField: "work_email", transform: "lowercase" },
      { sourceField: "Boss", targetField: "manager_email", transform: "lowercase" },
      { sourceField: "Dept", targetField: "department" },
      { sourceField: "Private", targetField: "personal_email", transform: "lowercase" },
    ]);
    expect(buildMapping(columns, choice, "leave")).toEqual([{ sourceField: "Mail", targetField: "work_email", transform: "lowercase" }]);
    expect(templateName("csv", "employees", "2026-12-17")).toBe("csv → employees 2026-12-17");
  });

  it("words the sensitive fields mapped", () => {
    const labels = sensitiveLabels(buildMapping(["PAN", "Born"], { PAN: "pan_number", Born: "date_of_birth" }, "employees"), "employees");
    expect(labels).toEqual(["PAN / Tax ID", "Date of Birth"]);
    expect(mappingSensitiveText(labels)).toBe(
      'Sensitive fields mapped (PAN / Tax ID, Date of Birth) — preview works, but running the import needs the sensitive-export permission (hr_admin). Set them to "Skip this column" to run it yourself, or have an admin confirm the job. Dry runs are unaffected.',
    );
    expect(previewSensitiveText(labels)).toBe(
      "This job maps sensitive fields (PAN / Tax ID, Date of Birth) — confirming needs the sensitive-export permission (hr_admin). Go back and unmap them, or ask an admin to run it.",
    );
  });
});

describe("the candidate view", () => {
  const first = ["Candidate", "", "", "", "Education", "", "Experience", ""];
  const second = ["ZOHO_LINK_ID", "First name", "Email ID", "PAN card number", "Institute", "Degree", "Company", "Title"];

  it.each([
    ["section labels and its marks", first, second, true],
    ["marks compared without case", ["Info"], ["first NAME"], true],
    ["no label row", ["", ""], ["First name", "x"], false],
    ["nine labels", Array(9).fill("L"), ["Email ID"], false],
    ["no mark in the second row", ["Info"], ["Name", "Mail"], false],
  ])("%s → %s", (_n, a, b, yes) => expect(isCandidateView(a, b)).toBe(yes));

  it("offers the main section, a Designation column, the merged pseudo-columns, and its fixed suggestions", () => {
    expect(candidateColumns(first, second)).toEqual(["ZOHO_LINK_ID", "First name", "Email ID", "PAN card number", "Designation", "education", "experience"]);
    const { candidate, choice } = columnsFor(first, second, "employees");
    expect(candidate).toBe(true);
    expect(choice).toEqual({
      ZOHO_LINK_ID: "external_id",
      "First name": "first_name",
      "Email ID": "personal_email",
      "PAN card number": "pan_number",
      Designation: "designation",
      education: "education",
      experience: "experience",
    });
  });
});

describe("history, rollback and polling", () => {
  const job = (status: string, extra: Partial<MigrationJob> = {}): MigrationJob => ({
    id: "j",
    source: "csv",
    module: "employees",
    dryRun: false,
    status,
    stats: {},
    createdAt: "",
    ...extra,
  });

  it("words a job and its counters", () => {
    expect(jobTitle(job("completed", { dryRun: true, source: "greythr" }))).toBe("greytHR → employees (dry run)");
    expect(jobTitle(job("completed", { source: "workday" }))).toBe("workday → employees");
    expect(jobCounters({ created: 3, updated: 1, failed: 2 })).toBe("+3 · ~1 · !2 · ?0");
    expect(runQuestion(false, { created: 3, updated: 1 })).toBe("Apply this migration? 3 records will be created and 1 updated.");
    expect(runQuestion(true, {})).toBe("Run this validation now? No records will be written.");
    expect(moduleChip("employees", { read: "api", write: "write" })).toBe("employees: api→rw");
    expect(moduleChip("attendance", { read: "file", write: "file" })).toBe("attendance: file→file");
    expect(moduleChip("leave", { read: "api", write: "none" })).toBe("leave: api");
  });

  it.each([
    ["completed", false, true, false],
    ["completed_with_errors", false, true, false],
    ["completed", true, false, false],
    ["queued", false, false, true],
    ["running", false, false, true],
    ["cancelling", false, false, false],
  ])("%s (dry run %s): rollback %s, cancel %s", (status, dryRun, rollback, cancel) => {
    expect([canRollback(job(status, { dryRun })), canCancel(job(status, { dryRun }))]).toEqual([rollback, cancel]);
  });

  it("counts a rollback plan", () => {
    const counts = rollbackCounts([{ action: "delete" }, { action: "restore" }, { action: "review" }]);
    expect(counts).toEqual({ safe: 2, review: 1 });
    expect(rollbackQuestion(counts)).toBe(
      "Roll back this migration? 2 record(s) can be safely reversed; 1 need manual review. External provider data is never modified.",
    );
  });

  it.each([
    [[], false],
    [["completed", "failed"], false],
    [["completed", "queued"], 3000],
    [["validating"], 3000],
    [["cancelling"], 3000],
    [["running"], 3000],
  ])("jobs %j poll %s", (statuses, every) => expect(pollInterval(statuses.map((s) => job(s)))).toBe(every));

  const page = (n: number) => Array.from({ length: n }, (_, i) => i);
  it.each([
    ["one short page", [page(3)], undefined],
    ["an empty page", [page(0)], undefined],
    ["one full page", [page(ITEMS_PAGE)], ITEMS_PAGE],
    ["two full pages", [page(ITEMS_PAGE), page(ITEMS_PAGE)], 2 * ITEMS_PAGE],
    ["a full page then a short one", [page(ITEMS_PAGE), page(7)], undefined],
  ])("items after %s: next skip %s", (_n, pages, skip) => expect(nextItemsSkip(pages)).toBe(skip));
});
