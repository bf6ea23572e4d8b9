// @vitest-environment jsdom
import { afterEach, expect, it } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { PreviewTable } from "./ImportEmployees";
import type { BuiltRow } from "./quick-import";

afterEach(cleanup);

const rows: BuiltRow[] = Array.from({ length: 50 }, (_, i) => ({
  row: i + 2,
  body: { firstName: `F${i + 2}`, lastName: "L", workEmail: `p${i + 2}@x.test`, joiningDate: "2024-03-01" },
}));
const shown = () => screen.queryAllByTestId("import-row").map((r) => r.getAttribute("aria-rowindex"));
const height = (el: Element) => parseFloat((el as HTMLElement).style.height);

it("the preview draws the rows in view and reaches every row by scrolling, keeping the scroll length", () => {
  const { container } = render(<PreviewTable rows={rows} />);
  const box = container.firstElementChild!;
  const all = () => [...container.querySelectorAll("tbody tr")].reduce((sum, tr) => sum + height(tr), 0);
  // The first rows, not all fifty; each row's index counts the header as row 1.
  expect(shown()[0]).toBe("2");
  expect(shown().length).toBeLessThan(20);
  expect(all()).toBe(50 * 24);

  for (const [top, first, last] of [
    [480, 22, 31],
    [50 * 24 - 224, 42, 51],
  ] as const) {
    box.scrollTop = top;
    fireEvent.scroll(box);
    const at = shown().map(Number);
    expect(at[0]).toBeLessThanOrEqual(first);
    expect(at[at.length - 1]).toBeGreaterThanOrEqual(last);
    expect(at.length).toBeLessThan(20);
    expect(all()).toBe(50 * 24);
  }
  expect(screen.getByText("F51 L")).toBeTruthy();
  expect(screen.queryByText("F2 L")).toBeNull();
});
