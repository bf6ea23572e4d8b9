// Page map: view key → page. Areas are split into their own chunks so the sign-in screen loads
// only the shell; a view whose area is not built shows the empty page.
import type { ComponentType } from "react";
import { VIEW_KEYS } from "@/store/views";
import { lazyModule as page, useLoaded, type LazyModule } from "./lazy-module";

const empty = page(() => import("./pages/EmptyPage"));
// The first page after sign-in is fetched while the organisation and the member context load, so
// its reads start in the layout's first render.
const home = page(() => import("@/home/HomePage"));

/** Starts fetching the page of `view` ahead of its first render. */
export function preloadPage(view: string): void {
  entryFor(view).load().catch(() => {});
}

// Areas register their page here as they are built, e.g. channel: page(() => import("@/chat/ChatPage")).
const chat = page(() => import("@/chat/ChatPage"));
const BUILT: Partial<Record<string, LazyModule>> = {
  files: page(() => import("@/drive/DrivePage")),
  meeting: page(() => import("@/meetings/MeetingsPage")),
  voice: page(() => import("./pages/VoicePage")),
  channel: chat,
  dm: chat,
  saved: page(() => import("@/chat/SavedPage")),
  drafts: page(() => import("@/chat/DraftsPage")),
  project: page(() => import("@/projects/ProjectPage")),
  "my-tasks": page(() => import("@/projects/MyTasksPage")),
  "my-projects": page(() => import("@/projects/MyProjectsPage")),
  "project-timeline": page(() => import("@/projects/TimelinePage")),
  "project-sprints": page(() => import("@/projects/SprintsPage")),
  qa: page(() => import("@/qa/MyBugsPage")),
  settings: page(() => import("@/settings/SettingsPage")),
  help: page(() => import("@/help/HelpPage")),
  home,
  inbox: page(() => import("@/home/InboxPage")),
  ai: page(() => import("@/ai/AiPage")),
  canvas: page(() => import("@/whiteboard/ListPage")),
  "canvas-board": page(() => import("@/whiteboard/BoardPage")),
  code: page(() => import("@/code/ListPage")),
  "code-workspace": page(() => import("@/code/WorkspacePage")),
  interview: page(() => import("@/recruiting/InterviewHub")),
  jobs: page(() => import("@/recruiting/JobsPage")),
  "talent-pool": page(() => import("@/recruiting/TalentPoolPage")),
  interviews: page(() => import("@/recruiting/InterviewsPage")),
  "ai-interview": page(() => import("@/recruiting/ai-interview/AiInterviewPage")),
  office: page(() => import("@/office/list/ListPage")),
  "office-document": page(() => import("@/office/document/DocumentPage")),
};

const PAGES: Record<string, LazyModule> = Object.fromEntries(VIEW_KEYS.map((k) => [k, BUILT[k] ?? empty]));

function entryFor(view: string): LazyModule {
  return PAGES[view] ?? home;
}

/** The page of `view` for a boundary that may suspend; the home page renders at once once loaded. */
export function pageFor(view: string): ComponentType {
  const e = entryFor(view);
  return e === home && home.loaded ? home.loaded : e.Lazy;
}

/** The page of `view` without suspending: nothing while its chunk loads, then the page. */
export function usePage(view: string): ComponentType | null {
  return useLoaded(entryFor(view));
}
