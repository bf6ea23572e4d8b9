// @vitest-environment jsdom
import { afterEach, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { useMainStore } from "@/store/main";
import VoicePage from "./VoicePage";

afterEach(cleanup);

it("the voice view without a call asks for a voice room", () => {
  useMainStore.getState().setActiveView("voice");
  expect(useMainStore.getState().activeMeetingId).toBeNull();
  render(<VoicePage />);
  screen.getByText("Select a voice room from the sidebar to join.");
});
