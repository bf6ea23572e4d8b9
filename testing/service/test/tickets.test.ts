import { after, before, beforeEach, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { homeData } from "../src/home-store.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const U = IDS.users;
const ORG = IDS.orgMain;
const as = (userId: string) => {
  const t = d.ctx.auth.issue(userId).accessToken;
  return (method: string, path: string, body?: unknown) => call(method, path, { token: t, org: ORG, body });
};
const tickets = (rest = "") => `/organisations/${ORG}/tickets${rest}`;
const roleId = (name: string) => [...d.ctx.store.roles.values()].find((r) => r.organisationId === ORG && r.name === name)!.id;

// Seeded: k1 Sam → Owner, k2 Lena → HR Manager, k3 Hana → Owner, k4 Rhea → HR Manager.
it("a ticket is seen by its requester, the holders of its role and super administrators only", async () => {
  const cases: Array<[string, string, string[]]> = [
    ["ada (owner, super administrator)", U.admin, ["k1", "k2", "k3", "k4"]],
    ["hana (HR Manager)", U.hr, ["k2", "k3", "k4"]],
    ["sam (requester)", U.staff, ["k1"]],
    ["rhea (requester)", U.recruiter, ["k4"]],
    ["milo (neither)", U.member, []],
    ["gus (guest)", U.guest, []],
  ];
  for (const [who, id, want] of cases) {
    const list = (await as(id)("GET", tickets())).json as Array<{ id: string }>;
    assert.deepEqual(list.map((t) => t.id).sort(), want, who);
    for (const t of ["k1", "k2", "k3", "k4"]) assert.equal((await as(id)("GET", tickets(`/${t}`))).status, want.includes(t) ? 200 : 404, `${who} ${t}`);
  }
  // A new ticket reaches its role's holders at once.
  const made = await as(U.member)("POST", tickets(), { subject: "Payslip", description: "Missing", assigneeRoleId: roleId("HR Manager") });
  assert.equal(made.status, 201);
  assert.ok((await as(U.hr)("GET", tickets())).json.some((t: any) => t.id === made.json.id));
  assert.ok(!(await as(U.staff)("GET", tickets())).json.some((t: any) => t.id === made.json.id));
  assert.equal((await as(U.outsider)("GET", tickets())).status, 403);
});

it("only the ticket's role (or a super administrator) moves its status; the requester does not", async () => {
  const cases: Array<[string, string, string, unknown, number]> = [
    ["hana on her role's ticket", U.hr, "k2", { status: "pending" }, 200],
    ["hana on a ticket she raised for the owners", U.hr, "k3", { status: "open" }, 403],
    ["sam on his own ticket", U.staff, "k1", { status: "solved" }, 403],
    ["gus on a ticket he cannot see", U.guest, "k1", { status: "solved" }, 404],
    ["ada on any ticket", U.admin, "k4", { status: "solved" }, 200],
    ["hana with a made-up status", U.hr, "k4", { status: "closed" }, 400],
    ["hana without a status", U.hr, "k4", {}, 400],
  ];
  for (const [label, id, ticket, body, status] of cases) {
    const was = homeData(d.ctx).tickets.find((t) => t.id === ticket)!.status;
    const r = await as(id)("PATCH", tickets(`/${ticket}`), body);
    assert.equal(r.status, status, label);
    const now = (await as(U.admin)("GET", tickets(`/${ticket}`))).json.status;
    assert.equal(now, status === 200 ? (body as { status: string }).status : was, label);
  }
  // The change is in the organisation's events for the home feed.
  const events = (await as(U.admin)("GET", "/audit/events?take=5")).json as Array<Record<string, any>>;
  assert.ok(events.some((e) => e.eventType === "corvanta.ticket.status_changed" && e.payload?.status === "pending" && e.actorId === U.hr));
});
