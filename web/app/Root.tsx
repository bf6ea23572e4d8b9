// The root: guest page when a guest token is set, deep links, the message toasts, the splash for
// four seconds, then the gates. When the session is cleared everything below is rebuilt.
import { lazy, Suspense, useEffect, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { setOnSessionCleared } from "@/api/session";
import { watchDeepLinks } from "@/native/deep-links";
import { splashDuration } from "@/native/test-settings";
import { restoreSelection, useMainStore } from "@/store/main";
import { Spinner } from "@/ui/status";
import { loadSignedIn, SessionGate } from "./Gates";
import { Splash, SPLASH_MS } from "@/shell/Splash";
import { Toasts } from "@/shell/Toasts";
import { receiveLinks, setGuestHandler } from "@/shell/link-routing";

// The guest join page lives in its own chunk.
const GuestJoinPage = lazy(() => import("@/guest/GuestJoinPage"));

export function Root() {
  const qc = useQueryClient();
  const [splash, setSplash] = useState(true);
  // The organisation kept from the last run is read during the splash, before any gate needs it.
  const [restored, setRestored] = useState(false);
  const [generation, setGeneration] = useState(0);
  const guestToken = useMainStore((s) => s.guestMeetingToken);
  const setGuestToken = useMainStore((s) => s.setGuestMeetingToken);

  useEffect(() => {
    const t = setTimeout(() => setSplash(false), splashDuration(SPLASH_MS));
    // Fetch the signed-in chunk while the splash shows; a failure here only means it loads later.
    loadSignedIn().catch(() => {});
    return () => clearTimeout(t);
  }, []);

  useEffect(() => {
    void restoreSelection().finally(() => setRestored(true));
  }, []);

  useEffect(() => {
    setOnSessionCleared(() => {
      qc.clear();
      setGeneration((g) => g + 1);
    });
    return () => setOnSessionCleared(null);
  }, [qc]);

  useEffect(() => {
    setGuestHandler((token) => setGuestToken(token));
    const stop = watchDeepLinks(receiveLinks);
    return () => {
      stop();
      setGuestHandler(null);
    };
  }, [setGuestToken]);

  const rebuild = () => {
    qc.clear();
    setGeneration((g) => g + 1);
  };

  let body;
  if (guestToken !== null) {
    body = (
      <Suspense fallback={<Spinner />}>
        <GuestJoinPage token={guestToken} onLeave={() => setGuestToken(null)} />
      </Suspense>
    );
  } else if (splash || !restored) {
    body = <Splash />;
  } else {
    body = <SessionGate key={generation} onSignedIn={rebuild} />;
  }
  return (
    <>
      {body}
      <Toasts />
    </>
  );
}
