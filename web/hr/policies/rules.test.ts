import { describe, expect, it } from "vitest";
import {
  actionLabel,
  ago,
  assignmentsCsv,
  banner,
  canSubmitSignature,
  countAssignments,
  complianceText,
  daysLabel,
  daysRemaining,
  deadlineLine,
  documentFileName,
  assignmentsCsvName,
  fileSize,
  inSection,
  pageList,
  policiesCsv,
  rowStatusLabel,
  signedFileName,
  transactionId,
  upcomingDeadlines,
  visibleAssignments,
  type PolicyAssignment,
  type Policy,
  type SectionKey,
  type SignGate,
} from "./rules";

const NOW = new Date("2026-03-10T12:00:00Z");
const v1 = { id: "v1", version: 1, body: "<p>x</p>", effectiveDate: null, acknowledgementText: null, published: true, createdAt: "2026-01-01T00:00:00Z" };

function assignment(over: Partial<PolicyAssignment> & { policyStatus?: Policy["status"] } = {}): PolicyAssignment {
  const { policyStatus = "published", ...rest } = over;
  return {
    id: "a-1",
    policy: { id: "p1", title: "Code of Conduct", category: "Compliance", status: policyStatus, versions: [v1] },
    policyVersionId: "v1",
    employee: { id: "e-sam-0001", firstName: "Sam", lastName: "Ortiz", employeeNumber: null, workEmail: "sam@x.test", department: { name: "Engineering" } },
    status: "pending",
    assignedAt: "2026-03-01T09:00:00Z",
    dueDate: "2026-03-20",
    originalDueDate: "2026-03-20",
    firstViewedAt: null,
    acknowledgedAt: null,
    signedAt: null,
    lastReminderAt: null,
    reminderCount: 0,
    signatures: [],
    ...rest,
  };
}

describe("the employee list", () => {
  const cases: Array<[string, Partial<PolicyAssignment> & { policyStatus?: Policy["status"] }, string, SectionKey[]]> = [
    ["fresh", {}, "Action Required", ["all", "action"]],
    ["viewed", { firstViewedAt: "2026-03-02T00:00:00Z" }, "Viewed", ["all", "action", "pending"]],
    ["acknowledged", { acknowledgedAt: "2026-03-02T00:00:00Z", status: "awaiting_signature" }, "Pending Signature", ["all", "action", "pending"]],
    ["signed", { status: "completed" }, "Signed", ["all", "signed"]],
    ["past due", { dueDate: "2026-03-09" }, "Overdue", ["all", "action", "overdue"]],
    ["revoked", { status: "revoked" }, "Revoked", ["all"]],
    ["archived policy", { policyStatus: "archived" }, "Withdrawn", ["all"]],
    ["withdrawn and past due", { status: "withdrawn", dueDate: "2026-03-01" }, "Withdrawn", ["all"]],
  ];
  it.each(cases)("%s", (_n, over, label, sections) => {
    const a = assignment(over);
    expect(rowStatusLabel(a, NOW, null)).toBe(label);
    expect((["all", "action", "pending", "signed", "overdue"] as SectionKey[]).filter((k) => inSection(a, k, NOW, null))).toEqual(sections);
  });

  it("actions: signed views, viewed continues, closed ones are disabled", () => {
    expect(actionLabel(assignment({ status: "signed" }))).toEqual({ label: "View Signed Document", disabled: false });
    expect(actionLabel(assignment({ firstViewedAt: "x" }))).toEqual({ label: "Continue Signing", disabled: false });
    expect(actionLabel(assignment({ status: "revoked" }))).toEqual({ label: "Review & Sign", disabled: true });
  });

  it("shows only assignments of published versions", () => {
    const draft = assignment({ id: "d", policy: { ...assignment().policy, versions: [{ ...v1, published: false }] } });
    expect(visibleAssignments([assignment(), draft]).map((a) => a.id)).toEqual(["a-1"]);
  });

  it("banner: the nearest due actionable one (none sorts last), singular and plural", () => {
    const later = assignment({ id: "later", dueDate: "2026-04-01" });
    const none = assignment({ id: "none", dueDate: null });
    const soon = assignment({ id: "soon", dueDate: "2026-03-12" });
    const b = banner([none, later, soon, assignment({ id: "s", status: "signed", dueDate: "2026-03-11" })]);
    expect(b.target?.id).toBe("soon");
    expect(b.title).toBe("Action Required: 3 policies await your signature");
    expect(banner([none]).title).toBe("Action Required: 1 policy awaits your signature");
    expect(banner([assignment({ status: "signed" })])).toEqual({
      target: null,
      title: "You're all up to date",
      text: "No company policies currently require your signature.",
    });
  });
});

describe("days remaining", () => {
  it.each([
    ["UTC without a zone", "2026-03-11", NOW, null, 1],
    ["date-time due dates use their date part", "2026-03-12T23:00:00Z", NOW, null, 2],
    // 22:30 UTC is already the 11th in Kolkata: one day less than UTC counts.
    ["a zone east of UTC before midnight UTC", "2026-03-12", new Date("2026-03-10T22:30:00Z"), "Asia/Kolkata", 1],
    ["the same instant in UTC", "2026-03-12", new Date("2026-03-10T22:30:00Z"), null, 2],
    ["no due date", null, NOW, null, null],
  ])("%s", (_n, due, now, zone, want) => expect(daysRemaining(due, now as Date, zone as string | null)).toBe(want));

  it.each([
    [null, "Not set", false],
    [-1, "Overdue", false],
    [0, "Due today", true],
    [5, "5 days", true],
    [6, "6 days", false],
  ])("label of %s", (days, text, amber) => expect(daysLabel(days)).toEqual({ text, amber }));

  it("deadline line with the original deadline when moved", () => {
    expect(deadlineLine(assignment({ dueDate: null }), NOW, null).text).toBe("HR must set a signature deadline");
    expect(deadlineLine(assignment({ dueDate: "2026-03-07" }), NOW, null).text).toBe("3 days overdue");
    expect(deadlineLine(assignment({ dueDate: "2026-03-10" }), NOW, null).text).toBe("Signature due today");
    expect(deadlineLine(assignment({ dueDate: "2026-03-15", originalDueDate: "2026-03-12" }), NOW, null)).toEqual({
      text: "5 days remaining",
      original: "2026-03-12",
    });
  });
});

describe("Sign & Submit", () => {
  const ok: SignGate = {
    acknowledged: true,
    signerName: "Sam Ortiz",
    method: "draw",
    hasImage: true,
    documentReady: true,
    dueDate: "2026-03-20",
    actionable: true,
  };
  it.each<[string, Partial<SignGate>, boolean]>([
    ["all set", {}, true],
    ["typed without an image", { method: "type", hasImage: false }, true],
    ["no due date", { dueDate: null }, false],
    // Acknowledged on an earlier visit but unticked now: the box must be ticked again.
    ["acknowledged earlier but unticked", { acknowledged: false }, false],
    ["drawn without an image", { hasImage: false }, false],
    ["blank signer", { signerName: "  " }, false],
    ["document still rendering", { documentReady: false }, false],
    ["no longer actionable", { actionable: false }, false],
  ])("%s", (_n, over, want) => expect(canSubmitSignature({ ...ok, ...over })).toBe(want));
});

describe("references, file names and sizes", () => {
  it("transaction ID from the signing date and the id's first four characters without hyphens", () => {
    expect(transactionId({ id: "ab-cd-ef12", signedAt: "2026-03-09T23:10:00Z" })).toBe("POL-SGN-20260309-ABCD");
    expect(transactionId(null)).toBe("—");
  });
  it("file names", () => {
    expect(signedFileName("  Code of Conduct & Ethics!! ", 2)).toBe("Code_of_Conduct_Ethics_v2_Signed.pdf");
    expect(assignmentsCsvName("Travel / Expense Policy")).toBe("Travel_Expense_Policy_assignments.csv");
    expect(documentFileName("a-1", false)).toBe("company-policy-a-1.pdf");
    expect(documentFileName("a-1", true)).toBe("signed-company-policy-a-1.pdf");
  });
  it.each([
    [512, "512 B"],
    [1536, "2 KB"],
    [1_572_864, "1.5 MB"],
  ])("size %s", (n, want) => expect(fileSize(n)).toBe(want));
  it.each([
    ["2026-03-10T11:59:40Z", "just now"],
    ["2026-03-10T11:15:00Z", "45 min ago"],
    ["2026-03-10T11:00:00Z", "1 hr ago"],
    ["2026-03-10T07:00:00Z", "5 hrs ago"],
    ["2026-03-09T10:00:00Z", "1 day ago"],
    ["2026-03-06T10:00:00Z", "4 days ago"],
  ])("reminded %s", (at, want) => expect(ago(at, NOW)).toBe(want));
});

describe("workspace counts", () => {
  it("leave out revoked and withdrawn; only revoked gives —", () => {
    const c = countAssignments([
      { status: "signed" },
      { status: "completed" },
      { status: "overdue" },
      { status: "pending" },
      { status: "revoked" },
      { status: "withdrawn" },
    ]);
    expect(c).toEqual({ total: 4, signed: 2, overdue: 1, pending: 1, compliance: 50 });
    expect(complianceText(countAssignments([{ status: "revoked" }]))).toBe("—");
  });
  it("upcoming deadlines: earliest open due date not in the past, per policy", () => {
    const p: Policy = {
      id: "p1",
      title: "T",
      category: null,
      audience: "all",
      departmentId: null,
      status: "published",
      signatureDueDate: null,
      versions: [v1],
    };
    const list = [
      assignment({ dueDate: "2026-03-01" }),
      assignment({ dueDate: "2026-03-14" }),
      assignment({ dueDate: "2026-03-12", status: "signed" }),
      assignment({ dueDate: "2026-03-20" }),
    ];
    expect(upcomingDeadlines([p], list, "2026-03-10").map((d) => [d.due, d.open, d.days])).toEqual([["2026-03-14", 2, 4]]);
  });
  it("pages", () => {
    expect(pageList(3)).toEqual([1, 2, 3]);
    expect(pageList(9)).toEqual([1, 2, 3, 4, "…", 9]);
  });
});

describe("CSV exports", () => {
  it("every field quoted, quotes doubled, CR LF between lines", () => {
    const p: Policy = {
      id: "p1",
      title: 'The "Rules"',
      category: null,
      audience: "all",
      departmentId: null,
      status: "published",
      signatureDueDate: "2026-03-20",
      versions: [v1],
    };
    const csv = policiesCsv([{ policy: p, counts: countAssignments([{ status: "signed" }]), audience: "All Employees" }]);
    expect(csv).toBe(
      '"Policy","Category","Version","Audience","Status","Due Date","Assigned","Signed","Compliance %"\r\n' +
        '"The ""Rules""","General","v1.0","All Employees","Published","2026-03-20","1","1","100"',
    );
    const signed = assignment({
      status: "signed",
      signedAt: "2026-03-09T10:00:00Z",
      signatures: [{ id: "abcd-1", policyVersionId: "v1", signerName: "Sam", signatureMethod: "type", signedAt: "2026-03-09T10:00:00Z" }],
    });
    expect(assignmentsCsv([signed]).split("\r\n")[1]).toBe(
      '"Sam Ortiz","e-sam-00","Engineering","signed","2026-03-01","2026-03-20","2026-03-09T10:00:00Z","POL-SGN-20260309-ABCD"',
    );
  });
});
