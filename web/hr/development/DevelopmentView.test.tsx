// @vitest-environment jsdom
// The feedback list as a user meets it: what a search finds (never an anonymous author), the pages of
// twenty, and ages that move with the minute rather than with each keystroke.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { resetMainStore, useMainStore } from "@/store/main";
import { devKeys } from "./api";
import type { Feedback } from "./rules";
import DevelopmentView from "./DevelopmentView";

vi.mock("@/api/client", async (orig) => ({ ...(await orig<typeof import("@/api/client")>()), apiRequest: vi.fn() }));
// Feedback only: its tab is then the page's first.
vi.mock("@/shell/member-context", async (orig) => ({
  ...(await orig<typeof import("@/shell/member-context")>()),
  usePermission: (p: string) => p === "hrms.feedback.view",
}));
const api = vi.mocked(apiRequest);

const NOW = new Date("2026-06-15T10:00:00Z");
const ORG = "o";
const person = (id: string, firstName: string, lastName: string) => ({ id, firstName, lastName });
const SAM = person("e-sam", "Sam", "Ortiz");
const LENA = person("e-lena", "Lena", "Vogel");
const MILO = person("e-milo", "Milo", "Brandt");
const ARI = person("e-ari", "Ari", "Quinn");
const BEN = person("e-ben", "Ben", "Hale");

const item = (id: string, over: Partial<Feedback> = {}): Feedback => ({
  id,
  employee: BEN,
  author: ARI,
  kind: "praise",
  visibility: "public",
  isAnonymous: false,
  message: `Routine note ${id}`,
  createdAt: new Date(NOW.getTime() - 3 * 86_400_000).toISOString(),
  ...over,
});

// Three that searches tell apart, then filler for the pages: 45 in all.
const SPECIAL = [
  item("anon", {
    kind: "constructive",
    isAnonymous: true,
    author: SAM,
    employee: LENA,
    message: "Shorter standups",
    createdAt: new Date(NOW.getTime() - 50_000).toISOString(),
  }),
  item("named", { author: SAM, employee: LENA, message: "Thanks for the rota" }),
  item("to-sam", { kind: "request", author: MILO, employee: SAM, message: "Plan the LAUNCH" }),
];
const LIST = [...SPECIAL, ...Array.from({ length: 42 }, (_, i) => item(`n${i}`))];

function show(list: Feedback[] = LIST) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  client.setQueryData(devKeys.feedback(ORG), list);
  api.mockImplementation(async (path: string) =>
    path === "/hrms/feedback" ? list : path === "/hrms/employees/me" ? { id: "e-hana", firstName: "Hana", lastName: "Ito" } : [],
  );
  render(
    <QueryClientProvider client={client}>
      <DevelopmentView />
    </QueryClientProvider>,
  );
}

const shownIds = () => screen.queryAllByTestId("feedback").map((a) => within(a).getByText(/^(Routine note |Shorter|Thanks|Plan)/).textContent);
const search = (text: string) => fireEvent.change(screen.getByRole("textbox", { name: "Search feedback" }), { target: { value: text } });
const count = () => screen.getByText(/^Showing /).textContent;

beforeEach(() => {
  resetMainStore();
  useMainStore.setState({ organisationId: ORG });
  api.mockReset();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the feedback search", () => {
  it.each([
    ["the author's name", "brandt", ["Plan the LAUNCH"]],
    ["the recipient's name", "vogel", ["Shorter standups", "Thanks for the rota"]],
    ["a name as author or recipient, whatever the case", "SAM", ["Thanks for the rota", "Plan the LAUNCH"]],
    ["the message", "launch", ["Plan the LAUNCH"]],
    ["the message of an anonymous item", "standups", ["Shorter standups"]],
    ["a whole name, around its spaces", "  sam ortiz ", ["Thanks for the rota", "Plan the LAUNCH"]],
    ["a text nobody wrote", "payroll", []],
  ])("matches %s", (_, text, found) => {
    show();
    search(text);
    expect(shownIds()).toEqual(found);
  });

  it("never finds an anonymous item by its author, though the reply named him", () => {
    show();
    search("sam");
    expect(shownIds()).not.toContain("Shorter standups");
    search("standups");
    const [only] = screen.getAllByTestId("feedback");
    expect(only!.textContent).toContain("Anonymous");
    expect(only!.textContent).not.toContain("Sam");
  });
});

describe("the feedback pages", () => {
  it("shows twenty a page and the rest on the following pages", () => {
    show();
    expect(screen.getAllByTestId("feedback")).toHaveLength(20);
    expect(count()).toBe("Showing 1–20 of 45");
    fireEvent.click(screen.getByRole("button", { name: "Next page" }));
    expect(count()).toBe("Showing 21–40 of 45");
    fireEvent.click(screen.getByRole("button", { name: "3" }));
    expect(screen.getAllByTestId("feedback")).toHaveLength(5);
    expect(shownIds()).toEqual(["Routine note n37", "Routine note n38", "Routine note n39", "Routine note n40", "Routine note n41"]);
  });

  it.each([
    ["a search", () => search("routine")],
    ["a kind tab", () => fireEvent.click(screen.getByRole("tab", { name: "Recognition" }))],
    ["the visibility filter", () => fireEvent.change(screen.getByRole("combobox", { name: "Visibility" }), { target: { value: "public" } })],
  ])("goes back to the first page after %s", (_, change) => {
    show();
    fireEvent.click(screen.getByRole("button", { name: "3" }));
    change();
    expect(count()).toMatch(/^Showing 1–20 of /);
  });

  it("has no pager while everything fits on one page", () => {
    show(LIST.slice(0, 20));
    expect(screen.getAllByTestId("feedback")).toHaveLength(20);
    expect(screen.queryByText(/^Showing /)).toBeNull();
  });
});

describe("feedback ages", () => {
  const ageOf = (message: string) => {
    const a = screen.getAllByTestId("feedback").find((x) => x.textContent?.includes(message));
    return a!.querySelector("span.ml-auto")!.textContent;
  };

  it("are worked out once a minute, not at each keystroke", () => {
    vi.useFakeTimers({ toFake: ["Date", "setInterval", "clearInterval"] });
    vi.setSystemTime(NOW);
    show();
    expect(ageOf("Shorter standups")).toBe("just now");
    // Half a minute later the item is 80 s old, but a keystroke repaints the list with the ages it had.
    vi.setSystemTime(NOW.getTime() + 30_000);
    search("s");
    expect(ageOf("Shorter standups")).toBe("just now");
    // The minute's tick works them out again: 140 s old.
    act(() => vi.advanceTimersByTime(60_000));
    expect(ageOf("Shorter standups")).toBe("2m ago");
    expect(ageOf("Thanks for the rota")).toBe("3d ago");
  });
});
