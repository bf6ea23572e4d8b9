// @vitest-environment jsdom
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { MemberContext } from "@/api/permissions";
import { resetMainStore, useMainStore } from "@/store/main";
import { MemberContextProvider } from "./member-context";
import { PageArea } from "./PageArea";

vi.mock("@/api/client", async (orig) => ({ ...(await orig<typeof import("@/api/client")>()), apiRequest: vi.fn().mockResolvedValue({}) }));

const guest: MemberContext = {
  id: "g",
  organisationId: "o",
  permissions: ["collaboration.access"],
  dataScopes: [],
  isSuperAdmin: false,
  roleName: "Guest",
  roleCategory: "guest",
};
const s = () => useMainStore.getState();

function show(member: MemberContext) {
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <MemberContextProvider member={member}>
        <PageArea />
      </MemberContextProvider>
    </QueryClientProvider>,
  );
}

beforeEach(resetMainStore);
afterEach(cleanup);

it("a guest without the home page starts on the first page the sidebar offers", async () => {
  show(guest);
  await waitFor(() => expect(s().activeView).toBe("email"));
  expect((await screen.findByTestId("page")).dataset.view).toBe("email");
});

it("a refused page leads back to a page the member may see, not to another refusal", async () => {
  s().setActiveView("employees");
  show(guest);
  expect(screen.getByRole("heading").textContent).toBe("Access denied");
  fireEvent.click(screen.getByRole("button", { name: "Back to home" }));
  expect(s().activeView).toBe("email");
  expect((await screen.findByTestId("page")).dataset.view).toBe("email");
});
