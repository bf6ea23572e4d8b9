// @vitest-environment jsdom
import { afterEach, expect, test, vi } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ApprovalRequest } from "./rules";

const fetchOne = vi.fn();
vi.mock("@/api/client", () => ({ apiRequest: () => fetchOne() }));
import { ApprovalPanel } from "./ApprovalPanel";

afterEach(cleanup);

const row = {
  id: "a1b2c3d4",
  entityType: "requisition",
  status: "pending",
  currentStep: 0,
  workflow: { name: "Requisition approval", steps: [{ id: "s1", label: "Manager", approverKind: "manager" }] },
  requesterEmployeeId: "e1",
  requesterEmployee: { firstName: "Sam", lastName: "Ortiz" },
  context: { title: "Listed title" },
  actions: [],
  createdAt: new Date().toISOString(),
  decidedAt: null,
  entityId: "r1",
} as ApprovalRequest;

const show = () =>
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <ApprovalPanel request={row} decidable busy={false} onDecide={async () => true} onClose={() => {}} />
    </QueryClientProvider>,
  );

test("the panel reads the request afresh: the service's copy replaces the row, and a failed read says so and offers no decision", async () => {
  fetchOne.mockResolvedValueOnce({ ...row, context: { title: "Fresh title" } });
  show();
  await screen.findByText("Fresh title");
  cleanup();
  fetchOne.mockRejectedValueOnce(new Error("down"));
  show();
  await screen.findByText("Couldn't load this approval.");
  expect(screen.queryByRole("button", { name: "Approve" })).toBeNull();
});
