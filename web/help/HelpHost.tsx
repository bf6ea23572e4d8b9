// Mounted once in the layout: listens for requests to open a tutorial and draws the walkthrough
// while a tour is active (its code loads with the first tour).
import { lazy, Suspense, useEffect } from "react";
import { OPEN_TUTORIAL_EVENT, onOpenTutorial } from "./actions";
import { useWalkthrough } from "./walkthrough";

const Walkthrough = lazy(() => import("./Walkthrough"));

export function HelpHost() {
  const active = useWalkthrough((s) => !!s.tour);
  useEffect(() => {
    window.addEventListener(OPEN_TUTORIAL_EVENT, onOpenTutorial);
    return () => window.removeEventListener(OPEN_TUTORIAL_EVENT, onOpenTutorial);
  }, []);
  return active ? (
    <Suspense fallback={null}>
      <Walkthrough />
    </Suspense>
  ) : null;
}
