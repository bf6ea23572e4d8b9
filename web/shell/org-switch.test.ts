// @vitest-environment jsdom
import { beforeEach, expect, it } from "vitest";
import { getActiveOrganisation, setActiveOrganisation } from "@/api/orgs";
import { resetMainStore, useMainStore } from "@/store/main";
import { switchOrganisation } from "./org-switch";

const s = () => useMainStore.getState();
beforeEach(() => {
  localStorage.clear();
  resetMainStore();
  setActiveOrganisation("org-a");
  s().setOrganisation("org-a");
});

it("stores the chosen organisation and opens its home page with the old one's state gone", () => {
  s().setActiveView("channel", { channelId: "c1" });
  s().setRightPanelOpen(true);
  expect(switchOrganisation("org-b")).toBe(true);
  expect(getActiveOrganisation()).toBe("org-b");
  expect(s()).toMatchObject({ organisationId: "org-b", activeView: "home", activeChannelId: null, rightPanelOpen: false });
});

it.each([["org-a"], [""]])("choosing %j changes nothing", (id) => {
  s().setActiveView("channel", { channelId: "c1" });
  expect(switchOrganisation(id)).toBe(false);
  expect(getActiveOrganisation()).toBe("org-a");
  expect(s()).toMatchObject({ organisationId: "org-a", activeView: "channel", activeChannelId: "c1" });
});
