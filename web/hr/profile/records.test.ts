import { describe, expect, it } from "vitest";
import { deleteQuestion, keepsExisting, primaryOf, SPECS, skillSuggestions, statutoryLines, type Form, type RecordKind } from "./records";

describe("record lines and delete labels", () => {
  const cases: Array<[RecordKind, Record<string, unknown>, { title: string; badges: string[]; detail: string }, string]> = [
    [
      "addresses",
      { type: "permanent", line1: "12 MG Road", line2: "", city: "Pune", state: null, postalCode: "411001", country: "India", isPrimary: true },
      { title: "permanent", badges: ["Primary"], detail: "12 MG Road, Pune, 411001, India" },
      "Delete the permanent address?",
    ],
    [
      "contacts",
      { name: "Ana", relationship: "Sister", phone: "+1 5", email: null, isPrimary: false },
      { title: "Ana", badges: [], detail: "Sister · +1 5" },
      "Delete Ana?",
    ],
    ["family", { name: "Kai", relationship: null, dateOfBirth: "2015-03-04T00:00:00Z" }, { title: "Kai", badges: [], detail: "2015-03-04" }, "Delete Kai?"],
    [
      "education",
      { schoolName: "TU", degree: "M.Sc.", fieldOfStudy: "CS", completionYear: 2014 },
      { title: "M.Sc.", badges: [], detail: "TU · CS · 2014" },
      "Delete M.Sc.?",
    ],
    ["education", { schoolName: "TU", degree: "", fieldOfStudy: "CS" }, { title: "TU", badges: [], detail: "CS" }, "Delete TU?"],
    ["education", { schoolName: "", degree: null }, { title: "—", badges: [], detail: "" }, "Delete this record?"],
    [
      "experience",
      { occupation: "Dev", company: "Acme", durationYears: 2.5, isCurrent: true, summary: "APIs" },
      { title: "Dev", badges: ["Current"], detail: "Acme · 2.5 yrs" },
      "Delete Dev?",
    ],
    ["experience", { occupation: "", company: "Acme", durationYears: null }, { title: "", badges: [], detail: "Acme" }, "Delete this record?"],
    [
      "bank",
      { bankName: "HDFC", accountNumber: "••••6789", ifsc: "HDFC01", accountType: "salary", currency: "INR", isPrimary: true, status: "active" },
      { title: "HDFC", badges: ["Primary", "active"], detail: "••••6789 · HDFC01 · salary · INR" },
      "Delete the HDFC account?",
    ],
    [
      "skills",
      { skill: { name: "Go" }, proficiency: "expert", yearsExperience: 11, certifiedAt: "2024-01-02" },
      { title: "Go", badges: ["expert"], detail: "11 yrs · certified 2024-01-02" },
      "Delete Go?",
    ],
    ["skills", { skill: null, proficiency: null, yearsExperience: null }, { title: "—", badges: [], detail: "—" }, "Delete this skill?"],
  ];
  it.each(cases)("%s %j", (kind, rec, line, question) => {
    const { title, badges, detail } = SPECS[kind].line(rec);
    expect({ title, badges, detail }).toEqual(line);
    expect(deleteQuestion(SPECS[kind], rec)).toBe(question);
  });

  it("the statutory card labels its eight values with a dash when empty", () => {
    expect(statutoryLines({ countryCode: "IN", taxId: "••••234K", taxRegime: "" })).toEqual([
      ["Country", "IN"],
      ["Tax ID", "••••234K"],
      ["Tax regime", "—"],
      ["PF number", "—"],
      ["ESI number", "—"],
      ["Aadhaar", "—"],
      ["Passport", "—"],
      ["PT state", "—"],
    ]);
  });
});

describe("dialog bodies", () => {
  const body = (kind: RecordKind, stored: Record<string, unknown> | null, change: Form) => {
    const k = SPECS[kind];
    const f = { ...k.initial(stored), ...change };
    return { ok: k.canSave(f, !stored), body: k.body(f, !stored, stored) };
  };

  it("an address: texts trimmed, blanks left out, home by default", () => {
    expect(body("addresses", null, { line1: " 1 Main St ", city: " ", country: "India" })).toEqual({
      ok: true,
      body: { type: "home", isPrimary: false, line1: "1 Main St", country: "India" },
    });
    expect(body("addresses", null, { city: "Pune" }).ok).toBe(false);
  });

  it("family, education and experience: blanks as null, numbers as numbers, steps of 0.5 years, school or degree", () => {
    expect(body("family", null, { name: " Kai ", dateOfBirth: "" }).body).toEqual({ name: "Kai", relationship: null, dateOfBirth: null });
    expect(body("education", null, { degree: "B.A.", completionYear: "2020" }).body).toMatchObject({ schoolName: null, completionYear: 2020 });
    expect(body("education", null, { fieldOfStudy: "Art" }).ok).toBe(false);
    expect(body("education", null, { schoolName: "TU" }).ok).toBe(true);
    expect(body("experience", null, { occupation: "Dev", durationYears: "2.5" })).toMatchObject({ ok: true, body: { durationYears: 2.5 } });
    expect(body("experience", null, { occupation: "Dev", durationYears: "2.3" }).ok).toBe(false);
    expect(body("experience", null, { occupation: "Dev" }).body).toMatchObject({ durationYears: null, isCurrent: false });
  });

  it("a bank account: the number needed only when adding, never prefilled, left out when blank", () => {
    const stored = { id: "b1", bankName: "HDFC", accountNumber: "••••••6789", accountType: "salary", currency: "INR", status: "active", isPrimary: true };
    const edit = body("bank", stored, { branch: "Baner" });
    expect(SPECS.bank.initial(stored).accountNumber).toBe("");
    expect(edit.ok).toBe(true);
    expect(edit.body).not.toHaveProperty("accountNumber");
    expect(edit.body).toMatchObject({ bankName: "HDFC", branch: "Baner", accountType: "salary" });
    expect(body("bank", stored, { accountNumber: " 1234 " }).body).toMatchObject({ accountNumber: "1234" });
    expect(body("bank", null, { bankName: "Axis" }).ok).toBe(false);
    expect(body("bank", null, { bankName: "Axis", accountNumber: "99" }).body).toMatchObject({ accountType: "savings", currency: "INR", status: "active" });
    expect(keepsExisting(SPECS.bank, "accountNumber", stored)).toBe(true);
    expect(keepsExisting(SPECS.bank, "accountNumber", null)).toBe(false);
  });

  it("statutory: masked fields untouched are left out, a retyped one is sent, unmasked ones as they are, blanks as null", () => {
    const stored = {
      countryCode: "IN",
      taxId: "••••••234K",
      taxRegime: "old",
      pfNumber: null,
      esiNumber: "",
      aadhaarNumber: "••••••••9012",
      passportNumber: "••••4567",
      ptState: "Maharashtra",
    };
    const f = SPECS.statutory.initial(stored);
    expect([f.taxId, f.aadhaarNumber, f.taxRegime]).toEqual(["", "", "old"]);
    expect(keepsExisting(SPECS.statutory, "taxId", stored)).toBe(true);
    expect(keepsExisting(SPECS.statutory, "taxRegime", stored)).toBe(false);
    const r = body("statutory", stored, { taxRegime: "new", passportNumber: " Z7654321 ", ptState: "" });
    expect(r.ok).toBe(true);
    expect(r.body).toEqual({ countryCode: "IN", taxRegime: "new", pfNumber: null, esiNumber: null, passportNumber: "Z7654321", ptState: null });
    expect(body("statutory", stored, { taxId: "••••" }).ok).toBe(false);
    expect(body("statutory", stored, { countryCode: " " }).ok).toBe(false);
  });

  it("statutory for a viewer who sees clear values: the whole profile as typed", () => {
    const stored = { countryCode: "IN", taxId: "ABCPF1234K", taxRegime: "old", aadhaarNumber: "123456789012" };
    expect(body("statutory", stored, { taxRegime: "new" }).body).toEqual({
      countryCode: "IN",
      taxId: "ABCPF1234K",
      taxRegime: "new",
      pfNumber: null,
      esiNumber: null,
      aadhaarNumber: "123456789012",
      passportNumber: null,
      ptState: null,
    });
  });

  it("skills: a name when adding; an edit sends only proficiency, years and date (blanks as null)", () => {
    expect(body("skills", null, { skillName: " Rust ", yearsExperience: "1.5" }).body).toEqual({
      skillName: "Rust",
      proficiency: "intermediate",
      yearsExperience: 1.5,
      certifiedAt: null,
    });
    expect(body("skills", null, { skillName: " " }).ok).toBe(false);
    const stored = { id: "s1", skill: { name: "Go" }, proficiency: "expert", yearsExperience: 11, certifiedAt: null };
    expect(body("skills", stored, { yearsExperience: "" }).body).toEqual({ proficiency: "expert", yearsExperience: null, certifiedAt: null });
    expect(SPECS.skills.editTitle(stored)).toBe("Edit Go");
  });
});

describe("skill suggestions", () => {
  it("leave out the skills on the profile, compared trimmed and lower-cased, and narrow by what is typed", () => {
    const catalogue = ["Go", "React", "figma", " TypeScript ", "Rust"];
    const held = [{ skill: { name: "react " } }, { skill: { name: "TYPESCRIPT" } }, { skill: null }];
    expect(skillSuggestions(catalogue, held)).toEqual(["Go", "figma", "Rust"]);
    expect(skillSuggestions(catalogue, held, " g")).toEqual(["Go", "figma"]);
  });
});

describe("the primary record", () => {
  it("is the one marked primary, else the first", () => {
    const list = (...marks: boolean[]) => marks.map((isPrimary, i) => ({ id: String(i), isPrimary }));
    expect(primaryOf(list(false, true))?.id).toBe("1");
    expect(primaryOf(list(false, false))?.id).toBe("0");
    expect(primaryOf([])).toBeNull();
  });
});
