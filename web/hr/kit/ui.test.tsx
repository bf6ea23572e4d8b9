// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { apiRequest, ApiError } from "@/api/client";
import { resetMainStore, useMainStore } from "@/store/main";
import { OwnRecord } from "./ui";

vi.mock("@/api/client", async (orig) => ({ ...(await orig<typeof import("@/api/client")>()), apiRequest: vi.fn() }));
const api = vi.mocked(apiRequest);

function show() {
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <OwnRecord purpose="My Leaves">{(me) => <p>Leaves of {me.firstName}</p>}</OwnRecord>
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  resetMainStore();
  useMainStore.setState({ organisationId: "o" });
  api.mockReset();
});
afterEach(cleanup);

it("a 404 for the own record is no record, not an error", async () => {
  api.mockRejectedValue(new ApiError(404, "Employee not found", "NOT_FOUND"));
  show();
  expect(await screen.findByText("No employee record")).toBeTruthy();
  expect(screen.getByText("Request HR to add your employee details to access My Leaves.")).toBeTruthy();
  expect(screen.queryByRole("alert")).toBeNull();
  expect(api).toHaveBeenCalledWith("/hrms/employees/me");
});

it("any other failure is the shared error, and Retry reads the record again", async () => {
  api.mockRejectedValueOnce(new ApiError(500, "boom")).mockResolvedValueOnce({ id: "e1", firstName: "Milo", lastName: "Fischer" });
  show();
  expect(await screen.findByRole("alert")).toBeTruthy();
  expect(screen.queryByText("No employee record")).toBeNull();
  fireEvent.click(screen.getByRole("button", { name: "Retry" }));
  expect(await screen.findByText("Leaves of Milo")).toBeTruthy();
});
