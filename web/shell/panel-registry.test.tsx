// @vitest-environment jsdom
import { afterEach, expect, it } from "vitest";
import { act, cleanup, render, screen } from "@testing-library/react";
import { clearPanels, RegisteredPanel, registerPanel } from "./panel-registry";

afterEach(() => (cleanup(), clearPanels()));

it("shows the fallback until an area registers the panel, then the panel with its props", async () => {
  render(<RegisteredPanel name="area.board" props={{ who: "Ada" }} fallback={<p>no board</p>} />);
  expect(screen.getByText("no board")).toBeTruthy();
  // A registration arriving after the page rendered still shows up.
  await act(async () => registerPanel("area.board", async () => ({ default: ({ who }: { who: string }) => <p>board of {who}</p> })));
  expect(await screen.findByText("board of Ada")).toBeTruthy();
  expect(screen.queryByText("no board")).toBeNull();
});

it("keeps another name's fallback when a different panel is registered", async () => {
  registerPanel("area.one", async () => ({ default: () => <p>one</p> }));
  render(<RegisteredPanel name="area.two" fallback={<p>link instead</p>} />);
  expect(screen.getByText("link instead")).toBeTruthy();
});
