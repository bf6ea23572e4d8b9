// @vitest-environment jsdom
import { afterEach, expect, test, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";

const ask = vi.fn();
const brief = vi.fn(() => Promise.resolve({ greeting: "Hi", sections: [] }));
vi.mock("@/api/client", () => ({
  apiRequest: (path: string) => (path === "/hrms/ai/brief" ? brief() : ask()),
}));
const held = new Set(["hrms.ai.use"]);
vi.mock("@/shell/member-context", () => ({ usePermission: (p: string) => held.has(p) }));
import CopilotTab from "./CopilotView";

afterEach(cleanup);
// The app's browser answers scrolling with a promise; an effect returning it broke the page.
Object.defineProperty(Element.prototype, "scrollIntoView", { configurable: true, value: () => Promise.resolve() });

test("a prompt shows Thinking…, then the answer with its badge; a failure becomes the assistant's message", async () => {
  let answer: (v: unknown) => void = () => {};
  ask.mockImplementationOnce(() => new Promise((ok) => (answer = ok)));
  render(
    <QueryClientProvider client={new QueryClient()}>
      <CopilotTab />
    </QueryClientProvider>,
  );
  fireEvent.click(screen.getByRole("button", { name: "Who is absent today?" }));
  await screen.findByText("Thinking…");
  expect((screen.getByLabelText("Ask an HR question…") as HTMLInputElement).disabled).toBe(true);
  answer({ answer: "Nobody.", model: "m1" });
  expect((await screen.findByTestId("model-badge")).textContent).toBe("m1");
  ask.mockImplementationOnce(() => Promise.reject(new Error("The copilot is unavailable")));
  fireEvent.change(screen.getByLabelText("Ask an HR question…"), { target: { value: "  x  " } });
  fireEvent.click(screen.getByRole("button", { name: "Ask" }));
  await screen.findByText("The copilot is unavailable");
  expect(screen.getAllByTestId("copilot-message").map((m) => m.textContent)).toEqual(["Who is absent today?", "Nobody.m1", "x", "The copilot is unavailable"]);
});

test("without the copilot right: the no-access text, and nothing is asked of the service", () => {
  held.clear();
  brief.mockClear();
  render(
    <QueryClientProvider client={new QueryClient()}>
      <CopilotTab />
    </QueryClientProvider>,
  );
  screen.getByText("You don't have access to the HR copilot");
  screen.getByText("The copilot requires the hrms.ai.use permission.");
  expect(brief).not.toHaveBeenCalled();
  held.add("hrms.ai.use");
});
