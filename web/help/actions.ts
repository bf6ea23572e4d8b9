// What the help center's pieces share: opening a tutorial's dialog from anywhere (through the
// window event) and starting a guided tour.
import { create } from "zustand";
import type { QueryClient } from "@tanstack/react-query";
import { errorToast } from "@/store/toasts";
import { useMainStore } from "@/store/main";
import { getTutorial, helpKeys, startTutorial, type TutorialDetail } from "./api";
import { useWalkthrough } from "./walkthrough";

export const OPEN_TUTORIAL_EVENT = "corvanta:open-tutorial";

/** The tutorial whose dialog the help view opens next (set by the window event). */
export const useRequestedTutorial = create<{ slug: string | null; set(slug: string | null): void }>()((set) => ({
  slug: null,
  set: (slug) => set({ slug }),
}));

/** Opens the help view on the tutorials tab with that tutorial's dialog. */
export function requestTutorial(slug: string): void {
  window.dispatchEvent(new CustomEvent(OPEN_TUTORIAL_EVENT, { detail: { slug } }));
}

export function onOpenTutorial(e: Event): void {
  const slug = (e as CustomEvent<{ slug?: unknown } | null>).detail?.slug;
  if (typeof slug !== "string" || !slug) return;
  useMainStore.getState().setActiveView("help", { helpTab: "tutorials" });
  useRequestedTutorial.getState().set(slug);
}

/** Marks the tutorial started (a failure is ignored) and refreshes the catalogue. */
export async function markStarted(id: string, qc: QueryClient): Promise<void> {
  await startTutorial(id).catch(() => undefined);
  void qc.invalidateQueries({ queryKey: helpKeys.all });
}

/** Opens the walkthrough over a loaded tour when it has steps. */
export function openTour(detail: TutorialDetail): boolean {
  const t = detail.tutorial;
  const steps = t.content?.steps ?? [];
  if (!steps.length) return false;
  useWalkthrough.getState().open({ id: t.id, slug: t.slug, title: t.title, steps });
  return true;
}

/** Loads a guided tour, starts it and opens the walkthrough. */
export async function startTour(slug: string, qc: QueryClient): Promise<void> {
  let detail: TutorialDetail;
  try {
    detail = await qc.fetchQuery({ queryKey: helpKeys.detail(slug), queryFn: () => getTutorial(slug), staleTime: 0 });
  } catch (e) {
    errorToast(e);
    return;
  }
  await markStarted(detail.tutorial.id, qc);
  openTour(detail);
}
