// Building the member directory from 5,000 memberships and accounts, 5,000 employees, 500
// invitations (half of them matching members by e-mail in other letter case), 2,000 assets and
// 1,000 approved leaves: the pure row build against JSON.parse of the same answers in the same
// run (goal: at most 1×, so no matching that grows with members × invitations). Prints medians;
// never fails on time. Run: node --import tsx bench/directory_rows_bench.mts
import { buildDirectory, type DirectorySources } from "../web/admin/members/directory.ts";

const MEMBERS = 5_000;
const RUNS = Number(process.env.RUNS ?? 15);
const uid = (i: number) => `u-${i.toString(16).padStart(8, "0")}`;

function answers(): Record<keyof Omit<DirectorySources, "leave">, unknown> & { leave: unknown } {
  const roles = ["owner", "org_admin", "member", "client_viewer", "guest"].map((name, i) => ({
    id: `r${i}`,
    name,
    roleCategory: i === 4 ? "guest" : "member",
  }));
  return {
    memberships: Array.from({ length: MEMBERS }, (_, i) => ({
      id: `m${i}`,
      userId: uid(i),
      role: roles[i % roles.length],
      createdAt: new Date(Date.UTC(2025, 0, 1) + i * 3_600_000).toISOString(),
    })),
    users: Array.from({ length: MEMBERS }, (_, i) => ({
      id: uid(i),
      email: `person.${i}@corp.test`,
      firstName: `First${i}`,
      lastName: `Last${(i * 7919) % MEMBERS}`,
      active: i % 50 !== 0,
    })),
    roles,
    invitations: Array.from({ length: 500 }, (_, i) => ({
      id: `i${i}`,
      email: i % 2 ? `PERSON.${i * 9}@CORP.TEST` : `new.${i}@corp.test`,
      roleId: "r2",
      status: i % 10 === 9 ? "revoked" : "pending",
    })),
    employees: Array.from({ length: MEMBERS }, (_, i) => ({
      id: `e${i}`,
      userId: uid(i),
      status: i % 97 === 0 ? "terminated" : "active",
      offboardingCases: i % 89 === 0 ? [{ id: `o${i}` }] : [],
      departmentName: `Dept ${i % 12}`,
      designationName: `Role ${i % 30}`,
    })),
    assets: Array.from({ length: 2_000 }, (_, i) => ({
      id: `a${i}`,
      name: `Asset ${i}`,
      category: ["laptop", "phone", "monitor"][i % 3],
      assetTag: `T-${i}`,
      currentAssignment: i % 4 ? { assigneeUserId: uid(i * 2) } : null,
    })),
    leave: Array.from({ length: 1_000 }, (_, i) => ({ employeeId: `e${i * 5}`, startDate: "2026-03-01", endDate: "2026-03-20" })),
  };
}

const texts = Object.entries(answers()).map(([k, v]) => [k, JSON.stringify(v)] as const);
const parse = () => Object.fromEntries(texts.map(([k, t]) => [k, JSON.parse(t)])) as unknown as DirectorySources;
const parsed = parse();
const now = new Date("2026-03-10T12:00:00Z");

function median(fn: () => unknown): number {
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const t = performance.now();
    fn();
    times.push(performance.now() - t);
  }
  times.sort((a, b) => a - b);
  return times[Math.floor(times.length / 2)]!;
}

// Warm both paths once so neither pays the first compile.
parse();
const rows = buildDirectory(parsed, { selfUserId: uid(1), now, zone: "Asia/Kolkata" });
const reference = median(parse);
const build = median(() => buildDirectory(parsed, { selfUserId: uid(1), now, zone: "Asia/Kolkata" }));
console.log(`directory rows: ${rows.length} rows from ${MEMBERS} members, 500 invitations, 2,000 assets`);
console.log(`JSON.parse of the answers: ${reference.toFixed(1)} ms (median of ${RUNS})`);
console.log(`row build: ${build.toFixed(1)} ms (median of ${RUNS}) = ${(build / reference).toFixed(2)}× (goal at most 1×)`);
