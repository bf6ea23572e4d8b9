import { Suspense } from "react";
import { useMainStore } from "@/store/main";
import { isViewAllowed } from "@/store/views";
import { Spinner } from "@/ui/misc";
import { ErrorBoundary } from "./ErrorBoundary";
import { AccessDenied } from "./AccessDenied";
import { pageFor } from "./pages";
import { useMemberContext } from "./member-context";

export function PageArea() {
  const view = useMainStore((s) => s.activeView);
  const member = useMemberContext()?.member ?? null;
  if (!isViewAllowed(view, member)) return <AccessDenied />;
  const Page = pageFor(view);
  return (
    <ErrorBoundary resetKey={view}>
      <Suspense fallback={<Spinner />}>
        <Page />
      </Suspense>
    </ErrorBoundary>
  );
}
