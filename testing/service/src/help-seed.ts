// Seeded tutorials: a guided tour over the home page, the help view, the sidebar's Drive entry and
// one mark that no screen carries; an onboarding checklist; a guide with a video; a workflow; and
// a few more so the catalogue has several modules.
export interface SeedStep {
  id: string;
  title: string;
  body?: string;
  description?: string;
  view?: string;
  targetId?: string;
  placement?: "top" | "left" | "right" | "bottom" | "center";
}

export interface SeedTutorial {
  id: string;
  slug: string;
  title: string;
  description: string;
  moduleId: string;
  type: string;
  category: string;
  estimatedMinutes: number;
  content: {
    steps: SeedStep[];
    sections: Array<{ heading: string; body: string }>;
    videoUrl: string | null;
    transcript: string | null;
    outcome: string | null;
  };
}

const content = (c: Partial<SeedTutorial["content"]>): SeedTutorial["content"] => ({
  steps: [],
  sections: [],
  videoUrl: null,
  transcript: null,
  outcome: null,
  ...c,
});

export const SEED_TUTORIALS: SeedTutorial[] = [
  {
    id: "tut-tour",
    slug: "find-your-way",
    title: "Find your way around",
    description: "A quick tour of home, help and your files.",
    moduleId: "collaboration",
    type: "walkthrough",
    category: "basics",
    estimatedMinutes: 2,
    content: content({
      steps: [
        { id: "st-home", title: "Your home", body: "Everything that needs you today starts here.", view: "home", targetId: "screen-home", placement: "center" },
        { id: "st-help", title: "The help center", body: "Guides, answers and support live here.", view: "help", targetId: "screen-help", placement: "center" },
        { id: "st-drive", title: "Your files", body: "Drive keeps every file you share.", targetId: "nav-files", placement: "right" },
        { id: "st-gone", title: "Reports", body: "Reports appear once your team has data.", view: "files", targetId: "reports-panel" },
      ],
    }),
  },
  {
    id: "tut-checklist",
    slug: "first-day",
    title: "Your first day",
    description: "Set up your profile and say hello.",
    moduleId: "dashboard",
    type: "checklist",
    category: "getting-started",
    estimatedMinutes: 5,
    content: content({
      steps: [
        { id: "ck-profile", title: "Complete your profile", description: "Add a photo and your title.", view: "settings" },
        { id: "ck-hello", title: "Say hello", description: "Post in #general." },
      ],
    }),
  },
  {
    id: "tut-sharing",
    slug: "sharing-files",
    title: "Sharing files with your team",
    description: "Upload, share and find files in Drive.",
    moduleId: "collaboration",
    type: "article",
    category: "basics",
    estimatedMinutes: 4,
    content: content({
      videoUrl: "https://videos.corvanta.test/sharing-files",
      transcript: "<b>Welcome</b> to sharing files.",
      sections: [
        { heading: "Upload", body: "Drop files into Drive or use Upload." },
        { heading: "Share", body: "Use <i>Share</i> to add people." },
      ],
    }),
  },
  {
    id: "tut-leave",
    slug: "request-leave",
    title: "Request leave",
    description: "Apply for time off and follow its approval.",
    moduleId: "hrms",
    type: "workflow",
    category: "self-service",
    estimatedMinutes: 3,
    content: content({
      outcome: "Your leave request is with your manager.",
      steps: [
        { id: "wf-open", title: "Open your leave", body: "See your balance first.", view: "my-leave" },
        { id: "wf-apply", title: "Apply", body: "Pick the dates and submit." },
      ],
    }),
  },
  {
    id: "tut-roles",
    slug: "managing-roles",
    title: "Managing roles",
    description: "Give members the access they need.",
    moduleId: "admin",
    type: "article",
    category: "administration",
    estimatedMinutes: 6,
    content: content({ sections: [{ heading: "Roles", body: "Roles carry permissions." }] }),
  },
  {
    id: "tut-interview",
    slug: "schedule-interview",
    title: "Schedule an interview",
    description: "Invite a candidate and panel.",
    moduleId: "interview",
    type: "video",
    category: "recruiting",
    estimatedMinutes: 3,
    content: content({ videoUrl: "https://videos.corvanta.test/interviews", sections: [] }),
  },
];
