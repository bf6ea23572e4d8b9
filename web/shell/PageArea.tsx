import { Suspense, useEffect } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { useMainStore } from "@/store/main";
import { isViewAllowed } from "@/store/views";
import { Spinner } from "@/ui/misc";
import { ErrorBoundary } from "./ErrorBoundary";
import { AccessDenied } from "./AccessDenied";
import { openingPage, usePage } from "./pages";
import { useMemberContext } from "./member-context";
import { useLandingView } from "./landing";

export function PageArea() {
  const view = useMainStore((s) => s.activeView);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const member = useMemberContext()?.member ?? null;
  const landing = useLandingView();
  const Page = usePage(view);
  const qc = useQueryClient();
  // A view's chunk and first reads start in the same task that changes the view, not after the
  // change has rendered and committed.
  useEffect(
    () =>
      useMainStore.subscribe((s, prev) => {
        if (s.activeView !== prev.activeView && isViewAllowed(s.activeView, member)) openingPage(s.activeView, qc, s.organisationId);
      }),
    [qc, member],
  );
  // A member without the home page (a guest, say) starts on the first page the sidebar offers.
  const redirect = view === "home" && landing !== "home";
  useEffect(() => {
    if (redirect) setActiveView(landing);
  }, [redirect, landing, setActiveView]);
  if (redirect) return null;
  if (!isViewAllowed(view, member)) return <AccessDenied view={view} />;
  return (
    <ErrorBoundary resetKey={view}>
      <Suspense fallback={<Spinner />}>{Page ? <Page /> : <Spinner />}</Suspense>
    </ErrorBoundary>
  );
}
