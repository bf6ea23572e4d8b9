// Lies over every page while a call is active or held: one call component per call (held ones
// hidden with their engine on hold), the bar of held calls, and the history marker whose back
// gesture minimises a joined call or closes the call page.
import { useEffect, useRef } from "react";
import { useMainStore, type HeldCall } from "@/store/main";
import { CallView } from "./CallView";
import { RecordingOffers } from "./RecordingOffers";
import { isJoined } from "./joined";
import { leaveMeeting, getMeeting } from "./api";
import { useQueries } from "@tanstack/react-query";

const MARKER = "corvanta-call";

function HeldBar({ calls }: { calls: HeldCall[] }) {
  const titles = useQueries({
    queries: calls.map((c) => ({
      queryKey: ["meeting", c.meetingId],
      queryFn: () => getMeeting(c.meetingId),
      staleTime: 60_000,
      meta: { suppressErrorToast: true },
    })),
  });
  if (!calls.length) return null;
  const s = useMainStore.getState;
  return (
    <div role="region" aria-label="Calls on hold" className="fixed left-1/2 top-2 z-[55] flex -translate-x-1/2 flex-col gap-1">
      {calls.map((c, i) => (
        <div key={c.meetingId} className="flex items-center gap-3 rounded-full bg-neutral-800 px-4 py-1.5 text-sm text-white shadow-lg">
          <span>{(titles[i]?.data?.title || "Call") + " on hold"}</span>
          <button className="rounded-full bg-green-600 px-3 py-0.5" onClick={() => s().resumeCall(c.meetingId)}>
            Resume
          </button>
          <button
            className="rounded-full bg-red-600 px-3 py-0.5"
            onClick={() =>
              void leaveMeeting(c.meetingId)
                .catch(() => {})
                .then(() => s().removeHeldCall(c.meetingId))
            }
          >
            End
          </button>
        </div>
      ))}
    </div>
  );
}

export default function CallLayer() {
  const active = useMainStore((s) => s.activeMeetingId);
  const kind = useMainStore((s) => s.activeCallKind);
  const held = useMainStore((s) => s.heldCalls);
  const minimised = useMainStore((s) => s.callMinimized);
  const marked = useRef(false);
  const full = !!active && !minimised;

  // A marker entry while a full-window call shows; the back gesture lands on the entry below it.
  useEffect(() => {
    if (full && !marked.current) {
      history.pushState({ [MARKER]: true }, "");
      marked.current = true;
    }
  }, [full]);
  useEffect(() => {
    const onPop = () => {
      if (!marked.current) return;
      marked.current = false;
      const s = useMainStore.getState();
      if (!s.activeMeetingId || s.callMinimized) return;
      if (isJoined(s.activeMeetingId)) s.setCallMinimized(true);
      else {
        const voice = s.activeCallKind === "voice";
        s.clearActiveCall();
        s.setActiveView(voice ? "home" : "meeting");
      }
    };
    window.addEventListener("popstate", onPop);
    return () => window.removeEventListener("popstate", onPop);
  }, []);

  if (!active && !held.length) return <RecordingOffers />;
  // One list in a fixed order, so a call moving between held and active keeps its component.
  const calls = [
    ...held.map((c) => ({ ...c, mode: "held" as const })),
    ...(active ? [{ meetingId: active, kind: kind ?? "meeting", mode: minimised ? ("mini" as const) : ("full" as const) }] : []),
  ].sort((a, b) => (a.meetingId < b.meetingId ? -1 : a.meetingId > b.meetingId ? 1 : 0));
  return (
    <>
      {calls.map((c) => (
        <CallView key={c.meetingId} meetingId={c.meetingId} kind={c.kind} mode={c.mode} />
      ))}
      <HeldBar calls={held} />
      <RecordingOffers />
    </>
  );
}
