// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { apiRequest, ApiError } from "@/api/client";
import { resetMainStore, useMainStore } from "@/store/main";
import MyEngagementPage from "./MyEngagementPage";

vi.mock("@/api/client", async (orig) => ({ ...(await orig<typeof import("@/api/client")>()), apiRequest: vi.fn() }));
const permission = vi.hoisted(() => ({ view: true }));
vi.mock("@/shell/member-context", async (orig) => ({ ...(await orig<typeof import("@/shell/member-context")>()), usePermission: () => permission.view }));
const api = vi.mocked(apiRequest);

const POLL = {
  id: "p1",
  question: "Lunch?",
  options: [
    { id: "a", text: "Pizza", votes: 0 },
    { id: "b", text: "Sushi", votes: 0 },
  ],
  multipleChoice: true,
  totalVotes: 0,
  voted: false,
  status: "open",
  closesAt: null,
  createdAt: "2026-05-01T00:00:00Z",
};

function show(me: unknown) {
  api.mockImplementation(async (path: string) => {
    if (path === "/hrms/employees/me") {
      if (!me) throw new ApiError(404, "Employee not found", "NOT_FOUND");
      return me;
    }
    if (path.endsWith("/votes")) throw new ApiError(409, "This poll is closed", "CONFLICT");
    if (path.startsWith("/hrms/engagement/polls")) return [POLL];
    return [];
  });
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <MyEngagementPage />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  resetMainStore();
  useMainStore.setState({ organisationId: "o" });
  api.mockReset();
  permission.view = true;
});
afterEach(cleanup);

it("without an employee record the page says the profile is not linked", async () => {
  show(null);
  expect(await screen.findByText("Your employee profile is not linked yet")).toBeTruthy();
  expect(screen.getByText("Ask HR to link your employee profile so you can participate in engagement activities.")).toBeTruthy();
});

it("without the view right the page says so and asks nothing of the service", () => {
  permission.view = false;
  show(null);
  expect(screen.getByText("You don't have access to engagement")).toBeTruthy();
  expect(api).not.toHaveBeenCalled();
});

it("sends every chosen option in one vote and shows a refusal as an alert", async () => {
  show({ id: "e1", firstName: "Sam", lastName: "Ortiz", departmentId: "d1" });
  fireEvent.click(await screen.findByRole("tab", { name: "Polls" }));
  fireEvent.click(await screen.findByLabelText("Pizza"));
  fireEvent.click(screen.getByLabelText("Sushi"));
  fireEvent.click(screen.getByRole("button", { name: "Submit vote" }));
  expect((await screen.findByRole("alert")).textContent).toBe("This poll is closed.");
  expect(api).toHaveBeenCalledWith("/hrms/engagement/polls/p1/votes", { method: "POST", body: { optionIds: ["a", "b"] } });
});
