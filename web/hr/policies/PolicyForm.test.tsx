// @vitest-environment jsdom
import { afterEach, expect, test, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { Editor } from "@tiptap/core";

vi.mock("@/api/client", () => ({ apiRequest: async () => [] }));
const createPolicy = vi.fn(async (_body: { body: string }) => ({ id: "p1" }));
vi.mock("./api", () => ({ createPolicy: (b: { body: string }) => createPolicy(b), assignPolicy: vi.fn(), updatePolicyStatus: vi.fn() }));
import { PolicyForm } from "./PolicyForm";
import { BODY_SETTLE_MS } from "./PolicyEditor";
import { pastedHtml } from "./editor-schema";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const show = () =>
  render(
    <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
      <PolicyForm categories={[]} manage onDone={() => {}} onCancel={() => {}} />
    </QueryClientProvider>,
  );
const editorOf = () => (screen.getByRole("textbox", { name: "Policy Content" }) as HTMLElement & { editor: Editor }).editor;

// The body is normalised once typing pauses, not on every key: a save straight after a key must still
// store everything typed, normalised.
test("a save right after a keystroke stores the normalised body", async () => {
  show();
  fireEvent.change(screen.getByPlaceholderText("e.g. Code of Conduct and Ethics Policy"), { target: { value: "Devices" } });
  const editor = editorOf();
  editor.commands.insertContent(pastedHtml('<h1>Scope</h1><p>Keep <span style="color: rgb(185, 28, 28)">data</span> <strong>safe</strong></p>'));
  editor.commands.insertContent("!");
  fireEvent.click(screen.getByRole("button", { name: "Save as Draft" }));
  // The first render of the editor loads and compiles it: on a busy machine that takes seconds.
  await waitFor(() => expect(createPolicy).toHaveBeenCalledTimes(1), { timeout: 15_000 });
  expect(createPolicy.mock.calls[0]![0].body).toBe('<h2>Scope</h2><p>Keep <font color="#b91c1c">data</font> <b>safe!</b></p>');
});

test("typing leaves the stored body alone until it pauses, then the word count follows", () => {
  vi.useFakeTimers();
  show();
  const editor = editorOf();
  editor.commands.insertContent("<p>one two three</p>");
  expect(screen.getByTestId("word-count").textContent).toBe("Word count: 0");
  editor.commands.insertContent(" four");
  vi.advanceTimersByTime(BODY_SETTLE_MS - 1);
  expect(screen.getByTestId("word-count").textContent).toBe("Word count: 0");
  act(() => vi.advanceTimersByTime(1));
  expect(screen.getByTestId("word-count").textContent).toBe("Word count: 4");
});
