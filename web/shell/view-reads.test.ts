import { afterEach, describe, expect, it, vi } from "vitest";
import type { QueryClient } from "@tanstack/react-query";
import type { MemberContext } from "@/api/permissions";
import { useMainStore } from "@/store/main";
import { registerViewReads, setEntryMember, startViewReads, watchViewEntries, type ViewEntry } from "./view-reads";

const client = {} as QueryClient;
const member = { id: "m1" } as MemberContext;
let stop = () => {};

afterEach(() => {
  stop();
  setEntryMember(null);
  useMainStore.getState().setActiveView("home");
});

describe("reads started on entering a view", () => {
  it("starts the entered view's reads with the organisation and member, once per entry, and nothing for other changes", () => {
    const seen: Array<[string, ViewEntry]> = [];
    registerViewReads("employees", (e) => seen.push(["employees", e]));
    useMainStore.getState().setOrganisation("org-1");
    setEntryMember(member);
    stop = watchViewEntries(client);
    const { setActiveView, setSearchOpen } = useMainStore.getState();
    setActiveView("employees");
    setSearchOpen(true);
    setActiveView("employees");
    setActiveView("email");
    expect(seen).toEqual([["employees", { client, organisationId: "org-1", member }]]);
  });

  it("in settings each section is a place of its own: opening settings, or going back to a section, starts that section's reads", () => {
    const started: string[] = [];
    registerViewReads("settings/account", () => started.push("account"));
    registerViewReads("settings/appearance", () => started.push("appearance"));
    stop = watchViewEntries(client);
    const { setActiveView, setSettingsSection } = useMainStore.getState();
    setActiveView("settings");
    setSettingsSection("appearance");
    setSettingsSection("account");
    setActiveView("email");
    expect(started).toEqual(["account", "appearance", "account"]);
  });

  it("a starter that throws costs only its head start: the view still changes and later entries still start", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    let n = 0;
    registerViewReads("leaves", () => {
      n++;
      throw new Error("boom");
    });
    stop = watchViewEntries(client);
    useMainStore.getState().setActiveView("leaves");
    expect(useMainStore.getState().activeView).toBe("leaves");
    useMainStore.getState().setActiveView("home");
    useMainStore.getState().setActiveView("leaves");
    expect(n).toBe(2);
    expect(error).toHaveBeenCalled();
    error.mockRestore();
  });

  it("the member's first arrival enters the view already shown, once: a renewed context or a sign-out starts nothing", () => {
    const seen: ViewEntry[] = [];
    registerViewReads("my-desk", (e) => seen.push(e));
    useMainStore.getState().setOrganisation("org-1");
    useMainStore.getState().setActiveView("my-desk");
    stop = watchViewEntries(client);
    setEntryMember(member);
    setEntryMember({ ...member });
    setEntryMember(null);
    expect(seen).toEqual([{ client, organisationId: "org-1", member }]);
    // Signed in again: a new arrival.
    setEntryMember(member);
    expect(seen).toHaveLength(2);
  });

  it("a member arriving before the app watches entries starts nothing (no cache to read into yet)", () => {
    const seen: ViewEntry[] = [];
    registerViewReads("my-desk", (e) => seen.push(e));
    useMainStore.getState().setActiveView("my-desk");
    setEntryMember(member);
    expect(seen).toEqual([]);
  });

  it("a view may start another's reads (a page shown inside another), and one without reads starts nothing", () => {
    const started: string[] = [];
    registerViewReads("inner", () => started.push("inner"));
    registerViewReads("outer", (e) => startViewReads("inner", e));
    startViewReads("outer", { client, organisationId: null, member: null });
    startViewReads("nothing-registered", { client, organisationId: null, member: null });
    expect(started).toEqual(["inner"]);
  });
});
