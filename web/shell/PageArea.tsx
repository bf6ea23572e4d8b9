import { Suspense, useEffect } from "react";
import { useMainStore } from "@/store/main";
import { isViewAllowed } from "@/store/views";
import { Spinner } from "@/ui/misc";
import { ErrorBoundary } from "./ErrorBoundary";
import { AccessDenied } from "./AccessDenied";
import { usePage } from "./pages";
import { useMemberContext } from "./member-context";
import { useLandingView } from "./landing";

export function PageArea() {
  const view = useMainStore((s) => s.activeView);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const member = useMemberContext()?.member ?? null;
  const landing = useLandingView();
  const Page = usePage(view);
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
