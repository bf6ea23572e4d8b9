// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { MemberContext } from "@/api/permissions";
import { apiRequest } from "@/api/client";
import { MemberContextProvider } from "@/shell/member-context";
import { resetMainStore, useMainStore } from "@/store/main";
import OverviewTab from "./OverviewTab";

vi.mock("@/api/client", async (orig) => ({ ...(await orig<typeof import("@/api/client")>()), apiRequest: vi.fn() }));
const api = vi.mocked(apiRequest);

const member = (permissions: string[]): MemberContext => ({
  id: "u",
  organisationId: "o",
  permissions,
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "HR",
  roleCategory: "managerial",
});

const OVERVIEW = {
  totalEmployees: 40,
  presentToday: 31,
  pendingLeaveRequests: 7,
  pendingCorrections: 0,
  byDepartment: [
    { name: "Engineering", count: 18 },
    { name: "People", count: 4 },
  ],
};
const leave = Array.from({ length: 7 }, (_, i) => ({
  id: `l${i}`,
  employeeId: `e${i}`,
  employeeName: i === 1 ? null : `Person ${i}`,
  leaveType: i === 2 ? null : { name: "Annual" },
  startDate: "2026-03-10",
  endDate: "2026-03-12",
  status: "pending",
}));

/** Answers by path; a path named in `fail` answers with an error as many times as given. */
function answer(data: Record<string, unknown>, fail: Record<string, number> = {}) {
  api.mockImplementation(async (path: string) => {
    const key = path.split("?")[0]!;
    if (fail[key]) {
      fail[key]--;
      throw new Error("Service unavailable");
    }
    if (key in data) return data[key];
    throw new Error(`unexpected ${path}`);
  });
}

const calls = (path: string) => api.mock.calls.filter(([p]) => String(p).startsWith(path)).length;

function show(permissions: string[]) {
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retryDelay: 0 } } })}>
      <MemberContextProvider member={member(permissions)}>
        <OverviewTab />
      </MemberContextProvider>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  resetMainStore();
  useMainStore.setState({ organisationId: "o" });
  api.mockReset();
});
afterEach(cleanup);

it("shows the four figures, the headcount and the first five of each queue its rights allow", async () => {
  answer({ "/hrms/overview": OVERVIEW, "/hrms/leave/requests": leave, "/hrms/attendance/corrections": [] });
  show(["hrms.access", "hrms.leave.approve", "hrms.attendance.approve"]);
  await screen.findByTestId("hr-overview");
  const figure = (id: string) => screen.getByTestId(`${id}-value`).textContent;
  expect([figure("card-total"), figure("card-present"), figure("card-leave"), figure("card-corrections")]).toEqual(["40", "31", "7", "0"]);
  expect(screen.getByText("Headcount by department")).toBeTruthy();
  expect(within(screen.getByTestId("headcount")).getByText("Engineering")).toBeTruthy();

  const queue = await screen.findByTestId("queue-leave");
  await waitFor(() => expect(within(queue).getAllByRole("listitem")).toHaveLength(5));
  const rows = within(queue)
    .getAllByRole("listitem")
    .map((li) => li.textContent);
  // The name falls back to the employee id, the type to "Leave".
  expect(rows.slice(0, 3).map((t) => t!.split("Mar")[0])).toEqual(["Person 0 · Annual", "e1 · Annual", "Person 2 · Leave"]);
  expect(within(screen.getByTestId("queue-corrections")).getByText("No pending corrections.")).toBeTruthy();
  expect(calls("/hrms/attendance/corrections?status=pending")).toBe(1);
});

it("a queue whose right is missing is neither shown nor asked for; no departments, no headcount", async () => {
  answer({ "/hrms/overview": { ...OVERVIEW, byDepartment: [] }, "/hrms/leave/requests": [] });
  show(["hrms.access", "hrms.leave.approve"]);
  await screen.findByTestId("hr-overview");
  expect(await within(await screen.findByTestId("queue-leave")).findByText("No pending leave requests.")).toBeTruthy();
  expect(screen.queryByTestId("queue-corrections")).toBeNull();
  expect(screen.queryByText("Headcount by department")).toBeNull();
  expect(calls("/hrms/attendance/corrections")).toBe(0);
});

it("the overview is tried once more, then fails with its text; Retry asks again", async () => {
  answer({ "/hrms/overview": OVERVIEW }, { "/hrms/overview": 2 });
  show(["hrms.access"]);
  expect(await screen.findByText("Couldn't load the overview — please try again.")).toBeTruthy();
  expect(calls("/hrms/overview")).toBe(2);
  fireEvent.click(screen.getByRole("button", { name: "Retry" }));
  await screen.findByTestId("hr-overview");
  expect(calls("/hrms/overview")).toBe(3);
});
