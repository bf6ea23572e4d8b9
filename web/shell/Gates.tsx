// The session gate: the sign-in screen, or the signed-in gates loaded as their own chunk.
import { lazy, Suspense, useEffect } from "react";
import { useQuery } from "@tanstack/react-query";
import { getValidAccessToken, hasStoredSession } from "@/api/session";
import { queryKeys } from "@/api/query";
import { Button } from "@/ui/button";
import { GateError, GateSpinner } from "./gate-screens";
import { SignIn } from "./SignIn";
import { signOutAndReload } from "./sign-out";

const SignedIn = lazy(loadSignedIn);

/** Loads the signed-in chunk; the splash calls it early so the chunk is warm by sign-in. */
export function loadSignedIn() {
  return import("./SignedIn");
}

export function SessionGate({ onSignedIn }: { onSignedIn: () => void }) {
  const token = useQuery({ queryKey: queryKeys.accessToken, queryFn: getValidAccessToken, staleTime: Infinity, retry: false, meta: { suppressErrorToast: true } });
  const stored = useQuery({ queryKey: queryKeys.storedSession, queryFn: hasStoredSession, enabled: token.isSuccess && !token.data, meta: { suppressErrorToast: true } });

  useEffect(() => {
    const online = () => void token.refetch();
    window.addEventListener("online", online);
    return () => window.removeEventListener("online", online);
  }, [token]);

  if (token.isLoading) return <GateSpinner />;
  if (!token.data) {
    if (stored.isLoading) return <GateSpinner />;
    if (stored.data) {
      return (
        <GateError title="Couldn't restore your session" message="Check your connection and try again — you are still signed in on this device." onRetry={() => void token.refetch()}>
          <Button variant="secondary" onClick={() => void signOutAndReload()}>Sign out</Button>
        </GateError>
      );
    }
    return <SignIn onSignedIn={onSignedIn} />;
  }
  return (
    <Suspense fallback={<GateSpinner />}>
      <SignedIn />
    </Suspense>
  );
}
