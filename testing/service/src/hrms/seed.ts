// HR seed of the main organisation: the catalogues, the structure entries, the employees with
// their managers and salaries, and the attendance, leave and lifecycle records the home pages read.
import type { Ctx } from "../context.ts";
import { IDS } from "../seed.ts";
import { orgDay } from "./day.ts";
import { seedLifecycle } from "./lifecycle-seed.ts";
import { timeSeed } from "./seed-time.ts";
import { blankEmployee, type Department, type Designation, type Employee, type EmployeeSkill, type HrData, type NamedEntry, type Salary } from "./records.ts";

const U = IDS.users;
/** The login of a record whose user account no longer exists. */
export const REMOVED_USER = "u-removed-0001";
const DAY = 86_400_000;
const at = (offsetMs: number) => new Date(Date.now() + offsetMs).toISOString();

export function hrSeed(ctx: Ctx): HrData {
  const O = IDS.orgMain;
  const created = at(-400 * DAY);
  // On the organisation's calendar, as the birthdays list counts days: a UTC date is another day
  // there for part of every day.
  const birthday = (inDays: number) => `1990-${orgDay(ctx, O, new Date(Date.now() + inDays * DAY)).slice(5)}`;
  const day = (offsetDays: number) => orgDay(ctx, O, new Date(Date.now() + offsetDays * DAY));

  const department = (id: string, name: string, description: string | null, isActive = true): Department => ({
    id,
    organisationId: O,
    name,
    description,
    isActive,
    createdAt: created,
  });
  const designation = (id: string, title: string, level: string | null, departmentId: string | null, isActive = true): Designation => ({
    id,
    organisationId: O,
    title,
    level,
    departmentId,
    isActive,
    createdAt: created,
  });
  const entry = (id: string, name: string, code: string, more: Record<string, unknown> = {}, isActive = true): NamedEntry => ({
    id,
    organisationId: O,
    name,
    code,
    isActive,
    createdAt: created,
    ...more,
  });
  const inr = (base: number): Salary => ({
    base,
    hra: Math.round(base * 0.4),
    specialAllowance: Math.round(base * 0.1),
    professionalTax: 200,
    pfEnabled: true,
    esiEnabled: false,
    currency: "INR",
  });
  const skill = (
    id: string,
    employeeId: string,
    name: string,
    proficiency: EmployeeSkill["proficiency"],
    years: number,
    certifiedAt: string | null,
  ): EmployeeSkill => ({
    id,
    employeeId,
    skill: { id: `skill-${name.toLowerCase().replace(/\W+/g, "-")}`, name },
    proficiency,
    yearsExperience: years,
    certifiedAt,
  });
  const employee = (id: string, firstName: string, lastName: string, more: Partial<Employee> = {}): Employee => ({
    ...blankEmployee(id, O, firstName, lastName, created),
    workEmail: `${firstName.toLowerCase()}.${lastName.toLowerCase()}@corvanta.test`,
    joiningDate: day(-300),
    dateOfBirth: birthday(120),
    ...more,
  });

  // Everyone else: the HR role holders, the cases the directory must show (a terminated record,
  // one leaving, one inactive, a salary without currency, new joiners) and staff without a login.
  const people = (): Employee[] => {
    const staff = [
      employee("e-tara", "Tara", "Byrne", {
        userId: U.temp,
        departmentId: "dep-eng",
        designationId: "des-eng",
        managerEmployeeId: "e-lena",
        salary: inr(110000),
      }),
      employee("e-greta", "Greta", "Lund", {
        userId: U.hrAssistant,
        departmentId: "dep-people",
        designationId: "des-hr-associate",
        managerEmployeeId: "e-hr",
        salary: inr(80000),
      }),
      employee("e-lena", "Lena", "Vogel", {
        userId: U.lineManager,
        departmentId: "dep-eng",
        designationId: "des-eng-manager",
        managerEmployeeId: "e-admin",
        locationId: "loc-berlin",
        gradeId: "grade-3",
        businessUnitId: "bu-product",
        salary: { ...inr(300000), currency: "EUR" },
      }),
      employee("e-sam", "Sam", "Ortiz", {
        userId: U.staff,
        departmentId: "dep-eng",
        designationId: "des-senior-eng",
        managerEmployeeId: "e-lena",
        locationId: "loc-pune",
        gradeId: "grade-2",
        businessUnitId: "bu-product",
        salary: inr(180000),
      }),
      employee("e-owen", "Owen", "Reyes", { departmentId: "dep-eng", designationId: "des-eng", status: "terminated", salary: inr(100000) }),
      employee("e-nina", "Nina", "Brandt", { departmentId: "dep-design", designationId: "des-designer", salary: inr(130000) }),
      employee("e-ravi", "Ravi", "Menon", { departmentId: "dep-ops", designationId: "des-ops", status: "inactive", salary: inr(95000) }),
      employee("e-lea", "Lea", "Kraus", {
        departmentId: "dep-research",
        designationId: "des-researcher",
        salary: { base: 90000, pfEnabled: true, esiEnabled: true },
      }),
      employee("e-jonas", "Jonas", "Weber", { departmentId: "dep-ops", designationId: "des-ops", salary: inr(105000) }),
      employee("e-aisha", "Aisha", "Khan", {
        departmentId: "dep-eng",
        designationId: "des-eng",
        managerEmployeeId: "e-lena",
        joiningDate: day(-3),
        createdAt: at(-3 * DAY),
      }),
      employee("e-mateo", "Mateo", "Silva", { departmentId: "dep-design", designationId: "des-designer", joiningDate: day(-10), createdAt: at(-10 * DAY) }),
      employee("e-yuki", "Yuki", "Tanaka", { departmentId: "dep-research", designationId: "des-researcher", joiningDate: day(-60), createdAt: at(-60 * DAY) }),
      // The card menu's remaining states: a login that was removed, and a record terminated whose
      // exit case was cancelled afterwards.
      employee("e-victor", "Victor", "Hale", { userId: REMOVED_USER, departmentId: "dep-design", designationId: "des-designer", employeeNumber: "1201" }),
      employee("e-petra", "Petra", "Holm", { departmentId: "dep-design", designationId: "des-designer", status: "terminated", employeeNumber: "1202" }),
    ];
    const names = [
      "Arjun Patel",
      "Sofia Rossi",
      "Liam Murphy",
      "Emma Schulz",
      "Kenji Mori",
      "Zara Ahmed",
      "Noah Becker",
      "Ines Costa",
      "Idris Farouk",
      "Maya Cohen",
      "Lucas Meyer",
      "Anya Petrova",
      "Diego Ramos",
      "Freya Larsen",
      "Hugo Lambert",
      "Kavya Iyer",
      "Tomas Kral",
      "Elif Demir",
      "Felix Wagner",
      "Leila Aziz",
      "Marco Bianchi",
      "Saanvi Rao",
      "Jakob Horn",
    ];
    const teams: Array<[string, string, string | null]> = [
      ["dep-eng", "des-eng", "e-lena"],
      ["dep-design", "des-designer", "e-admin"],
      ["dep-people", "des-hr-associate", "e-hr"],
      ["dep-ops", "des-ops", "e-admin"],
    ];
    // The research lab stays small: three people.
    const research: [string, string, string | null] = ["dep-research", "des-researcher", "e-admin"];
    const genders = ["female", "male", "male", "female", "other"];
    const currencies = ["INR", "INR", "INR", "USD", "GBP"];
    const rest = names.map((full, i) => {
      const [first, last] = full.split(" ") as [string, string];
      const [departmentId, designationId, managerEmployeeId] = i === 2 ? research : teams[i % teams.length]!;
      return employee(`e-${first.toLowerCase()}`, first, last, {
        departmentId,
        designationId,
        managerEmployeeId,
        employeeNumber: String(1100 + i),
        gender: genders[i % genders.length]!,
        employmentType: i % 7 === 6 ? "part_time" : i % 11 === 10 ? "intern" : "full_time",
        joiningDate: day(-90 - i * 23),
        // Well clear of the week the home's birthday card shows.
        dateOfBirth: birthday(40 + i * 13),
        locationId: i % 2 ? "loc-pune" : "loc-berlin",
        salary: { ...inr(60000 + i * 5000), currency: currencies[i % currencies.length]! },
      });
    });
    return [...staff, ...rest];
  };

  const data: Omit<HrData, keyof ReturnType<typeof timeSeed>> = {
    departments: [
      department("dep-eng", "Engineering", "Builds and runs the product."),
      department("dep-design", "Design", "Product and brand design."),
      department("dep-research", "Research Lab", null),
      department("dep-people", "People", "HR, recruiting and workplace."),
      department("dep-ops", "Operations", "Finance, IT and facilities."),
      department("dep-old", "Legacy Ops", "Wound down.", false),
    ],
    designations: [
      designation("des-eng", "Software Engineer", "L2", "dep-eng"),
      designation("des-senior-eng", "Senior Software Engineer", "L3", "dep-eng"),
      designation("des-eng-manager", "Engineering Manager", "L4", "dep-eng"),
      designation("des-designer", "Product Designer", "L2", "dep-design"),
      designation("des-design-lead", "Design Lead", "L4", "dep-design"),
      designation("des-researcher", "Research Scientist", "Senior", "dep-research"),
      designation("des-hr-manager", "HR Manager", "L4", "dep-people"),
      designation("des-hr-associate", "HR Associate", "L1", "dep-people"),
      designation("des-recruiter", "Recruiter", "L2", "dep-people"),
      designation("des-ops", "Operations Lead", "L4", "dep-ops"),
      designation("des-advisor", "Advisor", null, null),
      designation("des-operator", "Night Operator", "L1", "dep-ops", false),
    ],
    locations: [
      entry("loc-berlin", "Berlin HQ", "BER", { city: "Berlin", state: null, country: "Germany", timezone: "Europe/Berlin" }),
      entry("loc-pune", "Pune Office", "PNQ", { city: "Pune", state: "Maharashtra", country: "India", timezone: "Asia/Kolkata" }),
      entry("loc-pune-2", "pune office", "PNQ2", { city: "pune", state: "maharashtra", country: "india", timezone: "Asia/Kolkata" }),
      entry("loc-closed", "Old Office", "BON", { city: "Bonn", state: null, country: "Germany", timezone: "Europe/Berlin" }, false),
    ],
    grades: [
      entry("grade-1", "Associate", "G1", { rank: 1, description: null }),
      entry("grade-2", "Professional", "G2", { rank: 2, description: null }),
      entry("grade-3", "Lead", "G3", { rank: 3, description: null }),
    ],
    businessUnits: [entry("bu-product", "Product", "PRD", { description: null }), entry("bu-corporate", "Corporate", "CORP", { description: null })],
    employees: [
      employee("e-admin", "Ada", "Lindqvist", {
        userId: U.admin,
        departmentId: "dep-ops",
        designationId: "des-ops",
        dateOfBirth: birthday(3),
        employeeNumber: "1001",
        locationId: "loc-berlin",
        salary: { ...inr(450000), currency: "EUR" },
      }),
      employee("e-hr", "Hana", "Sato", {
        userId: U.hr,
        departmentId: "dep-people",
        designationId: "des-hr-manager",
        managerEmployeeId: "e-admin",
        dateOfBirth: birthday(0),
        employeeNumber: "1002",
        salary: inr(220000),
      }),
      employee("e-member", "Milo", "Fischer", {
        userId: U.member,
        departmentId: "dep-eng",
        designationId: "des-eng",
        managerEmployeeId: "e-lena",
        dateOfBirth: birthday(30),
        employeeNumber: "1003",
        phone: "+91 98450 11003",
        personalEmail: "milo.personal@example.test",
        gender: "male",
        address: "12 MG Road, Pune",
        emergencyContactName: "Clara Fischer",
        emergencyContactPhone: "+49 170 555 0101",
        locationId: "loc-pune",
        // Every part of a salary set, so an edit of the base can be seen to keep the rest.
        salary: { ...inr(150000), otherAllowances: 8000, annualTaxableDeductions: 150000, esiEnabled: true },
      }),
      employee("e-recruiter", "Rhea", "Das", {
        userId: U.recruiter,
        departmentId: "dep-people",
        designationId: "des-recruiter",
        managerEmployeeId: "e-hr",
        dateOfBirth: birthday(40),
        employeeNumber: "1004",
        salary: inr(120000),
      }),
      employee("e-external", "Eli", "Novak", {
        userId: U.external,
        designationId: "des-advisor",
        dateOfBirth: birthday(60),
        employmentType: "contract",
        employeeNumber: "1005",
      }),
      ...people(),
    ],
    // Filled with every lifecycle record below.
    onboarding: [],
    offboarding: [],
    onboardingTemplates: [],
    preboarding: [],
    probation: [],
    alumni: [],
    emergencyContacts: [
      { id: "ec1", employeeId: "e-member", name: "Clara Fischer", relationship: "Spouse", phone: "+49 170 555 0101", email: null, isPrimary: false },
      {
        id: "ec2",
        employeeId: "e-member",
        name: "Jonas Fischer",
        relationship: "Father",
        phone: "+49 170 555 0102",
        email: "jonas.f@example.test",
        isPrimary: true,
      },
      { id: "ec3", employeeId: "e-lena", name: "Paul Vogel", relationship: "Partner", phone: "+49 151 555 0303", email: null, isPrimary: true },
    ],
    employeeSkills: [
      skill("sk1", "e-member", "TypeScript", "advanced", 6, null),
      skill("sk2", "e-member", "React", "expert", 8, day(-200)),
      skill("sk3", "e-member", "SQL", "intermediate", 3, null),
      skill("sk4", "e-lena", "People management", "advanced", 5, null),
      skill("sk5", "e-lena", "Go", "expert", 11, null),
    ],
  };
  const full: HrData = { ...data, ...timeSeed(ctx, data.employees, created) };
  seedLifecycle(ctx, full);
  return full;
}
