// @vitest-environment jsdom
import { afterEach, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { useMainStore } from "@/store/main";
import { VIEW_KEYS } from "@/store/views";
import { GROUPS } from "./nav";
import { VIEW_META, viewIcon, viewTitle } from "./view-meta";
import EmptyPage from "./pages/EmptyPage";

afterEach(cleanup);

it("names every view and gives it an icon", () => {
  for (const key of VIEW_KEYS) {
    expect(VIEW_META[key].title, key).toMatch(/^[A-Z]/);
    expect(VIEW_META[key].title, key).not.toBe(key);
    expect(VIEW_META[key].icon, key).toBeTruthy();
  }
  expect(Object.keys(VIEW_META).sort()).toEqual([...VIEW_KEYS].sort());
  // An unknown key shows the home page, so it is named and drawn like it.
  expect([viewTitle("no-such-view"), viewIcon("no-such-view")]).toEqual([VIEW_META.home.title, VIEW_META.home.icon]);
});

it("draws every sidebar entry with an icon of its own", () => {
  const views = [...new Set(Object.values(GROUPS).flatMap((g) => g.items.map((i) => i.view)))];
  const owner = new Map<unknown, string>();
  for (const view of views) {
    const icon = viewIcon(view);
    expect(owner.get(icon), `${view} shares its icon`).toBeUndefined();
    owner.set(icon, view);
  }
});

it.each([
  ["my-projects", "My Projects"],
  ["hr-copilot", "HR Copilot"],
  ["canvas-board", "Whiteboard"],
])("the empty page of %s is titled %s", (view, title) => {
  useMainStore.getState().setActiveView(view);
  render(<EmptyPage />);
  expect(screen.getByRole("heading").textContent).toBe(title);
});
