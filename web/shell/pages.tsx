// Page map: view key → page. Areas are split into their own chunks so the sign-in screen loads
// only the shell; a view whose area is not built shows the empty page.
import { lazy, type ComponentType, type LazyExoticComponent } from "react";
import { VIEW_KEYS } from "@/store/views";

type Page = LazyExoticComponent<ComponentType>;

const empty: Page = lazy(() => import("./pages/EmptyPage"));

// The first page after sign-in is fetched while the organisation and the member context load, and
// once loaded renders without suspending, so its reads start in the layout's first render.
let homePage: ComponentType | null = null;
function loadHome() {
  return import("@/home/HomePage").then((m) => {
    homePage = m.default;
    return m;
  });
}

/** Starts fetching the page of `view` ahead of its first render (only the home page has one). */
export function preloadPage(view: string): void {
  if (view === "home") loadHome().catch(() => {});
}

// Areas register their page here as they are built, e.g. channel: lazy(() => import("@/chat/ChatPage")).
const chat: Page = lazy(() => import("@/chat/ChatPage"));
const BUILT: Partial<Record<string, Page>> = {
  files: lazy(() => import("@/drive/DrivePage")),
  meeting: lazy(() => import("@/meetings/MeetingsPage")),
  voice: lazy(() => import("./pages/VoicePage")),
  channel: chat,
  dm: chat,
  saved: lazy(() => import("@/chat/SavedPage")),
  drafts: lazy(() => import("@/chat/DraftsPage")),
  project: lazy(() => import("@/projects/ProjectPage")),
  "my-tasks": lazy(() => import("@/projects/MyTasksPage")),
  "my-projects": lazy(() => import("@/projects/MyProjectsPage")),
  "project-timeline": lazy(() => import("@/projects/TimelinePage")),
  "project-sprints": lazy(() => import("@/projects/SprintsPage")),
  qa: lazy(() => import("@/qa/MyBugsPage")),
  settings: lazy(() => import("@/settings/SettingsPage")),
  help: lazy(() => import("@/help/HelpPage")),
  home: lazy(loadHome),
  inbox: lazy(() => import("@/home/InboxPage")),
  ai: lazy(() => import("@/ai/AiPage")),
  canvas: lazy(() => import("@/whiteboard/ListPage")),
  "canvas-board": lazy(() => import("@/whiteboard/BoardPage")),
  code: lazy(() => import("@/code/ListPage")),
  "code-workspace": lazy(() => import("@/code/WorkspacePage")),
  interview: lazy(() => import("@/recruiting/InterviewHub")),
  jobs: lazy(() => import("@/recruiting/JobsPage")),
  "talent-pool": lazy(() => import("@/recruiting/TalentPoolPage")),
  interviews: lazy(() => import("@/recruiting/InterviewsPage")),
  "ai-interview": lazy(() => import("@/recruiting/ai-interview/AiInterviewPage")),
  office: lazy(() => import("@/office/list/ListPage")),
  "office-document": lazy(() => import("@/office/document/DocumentPage")),
};

export const PAGES: Record<string, Page> = Object.fromEntries(VIEW_KEYS.map((k) => [k, BUILT[k] ?? empty]));

export function pageFor(view: string): Page | ComponentType {
  if (homePage && (view === "home" || !PAGES[view])) return homePage;
  return PAGES[view] ?? PAGES.home!;
}
