// The guest screen: the link form without a token; with one, the meeting (as a member when the
// signed-in user may see it, else through the public endpoint), the pre-join, and the call.
// Leaving, and unmounting in any phase, leaves the media room and stops the camera and microphone.
import { useEffect, useState } from "react";
import { ApiError } from "@/api/client";
import { getAccessToken } from "@/api/session";
import { CallEngine, type MediaOptions } from "@/media/engine";
import { getMeeting } from "@/calls/api";
import { openMeeting } from "@/calls/open";
import { cameraClient } from "@/desktop/camera";
import { microphoneClient } from "@/desktop/microphone";
import { toast } from "@/store/toasts";
import { BrandSpinner } from "@/ui/brand-spinner";
import { getGuestMeetingInfo, joinMeetingAsGuest, type GuestJoinAnswer } from "./api";
import { GuestCall } from "./GuestCall";
import { GuestPreJoin, type PreJoinMeeting } from "./GuestPreJoin";
import { meetingIdOfToken, parseGuestLink } from "./link";

const INVALID = "This meeting link is invalid or has expired";
const errorText = (e: unknown, fallback: string) => (e instanceof Error && e.message ? e.message : fallback);

function LinkForm({ onToken, onBack }: { onToken(t: string): void; onBack(): void }) {
  const [text, setText] = useState("");
  return (
    <div className="flex min-h-screen items-center justify-center bg-background p-6 text-text">
      <form
        aria-label="Join a meeting"
        className="flex w-full max-w-md flex-col gap-3 rounded-xl border border-border bg-surface p-6 shadow"
        onSubmit={(e) => {
          e.preventDefault();
          const token = parseGuestLink(text);
          if (token) onToken(token);
          else toast.error("That doesn't look like a valid meeting link");
        }}
      >
        <h1 className="text-xl font-semibold">Join a meeting</h1>
        <p className="text-sm text-text-muted">Paste the invite link you were sent.</p>
        <input
          aria-label="Meeting link"
          placeholder="https://…/join/… or corvanta://join/…"
          className="rounded-md border border-border bg-background px-3 py-2 text-sm"
          value={text}
          onChange={(e) => setText(e.target.value)}
          autoFocus
        />
        <div className="flex justify-end gap-2">
          <button type="button" className="rounded-md border border-border px-4 py-2 text-sm" onClick={onBack}>
            Back
          </button>
          <button type="submit" className="rounded-md bg-primary px-4 py-2 text-sm font-semibold text-on-primary">
            Continue
          </button>
        </div>
      </form>
    </div>
  );
}

type Phase =
  | { kind: "loading" }
  | { kind: "error"; text: string }
  | { kind: "prejoin"; meeting: PreJoinMeeting }
  | { kind: "call"; meeting: PreJoinMeeting; answer: GuestJoinAnswer };

/** The member's meeting when the signed-in user can read it; null sends the guest path on. */
async function asMember(token: string): Promise<PreJoinMeeting | null> {
  const id = meetingIdOfToken(token);
  if (!id || !(await getAccessToken().catch(() => null))) return null;
  try {
    const m = await getMeeting(id);
    return {
      meetingId: m.id,
      title: m.title,
      type: m.type,
      status: m.status,
      scheduledAt: m.scheduledAt ?? null,
      durationMinutes: m.durationMinutes ?? null,
      member: true,
    };
  } catch {
    return null;
  }
}

function GuestMeeting({ token, onLeave }: { token: string; onLeave(): void }) {
  const [phase, setPhase] = useState<Phase>({ kind: "loading" });
  const [engine] = useState(() => new CallEngine());
  const [speakerId, setSpeakerId] = useState("");

  useEffect(() => {
    let alive = true;
    void (async () => {
      const member = await asMember(token);
      if (member) {
        if (alive) setPhase({ kind: "prejoin", meeting: member });
        return;
      }
      try {
        const info = await getGuestMeetingInfo(token);
        if (alive) setPhase({ kind: "prejoin", meeting: { ...info, scheduledAt: info.scheduledAt ?? null, member: false } });
      } catch (e) {
        if (!alive) return;
        const text = errorText(e, INVALID);
        toast.error(text);
        setPhase({ kind: "error", text });
      }
    })();
    return () => {
      alive = false;
    };
  }, [token]);

  useEffect(() => {
    const off = engine.onTerminated(() => {
      toast.info("The meeting has ended.");
      onLeave();
    });
    return () => {
      off();
      engine.leave();
      engine.dispose();
      cameraClient.stop();
      microphoneClient.stop();
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [engine]);

  const leave = () => {
    engine.leave();
    cameraClient.stop();
    microphoneClient.stop();
    onLeave();
  };

  const join = async (meeting: PreJoinMeeting, name: string, email: string, media: MediaOptions) => {
    try {
      const answer = await joinMeetingAsGuest(token, name, email);
      await microphoneClient.resumeContext();
      setSpeakerId(media.audioOutputId ?? speakerId);
      await engine.join(answer.roomId, answer.displayName, media, answer.userId, answer.token);
      setPhase({ kind: "call", meeting, answer });
    } catch (e) {
      engine.leave();
      // The service's text when it refused; the engine's own errors are not for guests.
      toast.error(e instanceof ApiError && e.message ? e.message : "Could not join the meeting");
    }
  };

  if (phase.kind === "loading")
    return (
      <div className="flex min-h-screen flex-col items-center justify-center gap-3 bg-neutral-950 text-white">
        <BrandSpinner />
        <p>Loading meeting...</p>
      </div>
    );
  if (phase.kind === "error")
    return (
      <div role="alert" className="flex min-h-screen flex-col items-center justify-center gap-3 bg-background p-6 text-center text-text">
        <h1 className="text-xl font-semibold">Cannot join meeting</h1>
        <p className="text-sm text-text-muted">{phase.text}</p>
        <button className="rounded-md bg-primary px-4 py-2 text-sm font-semibold text-on-primary" onClick={leave}>
          Go back
        </button>
      </div>
    );
  if (phase.kind === "call")
    return <GuestCall token={token} answer={phase.answer} engine={engine} voice={phase.meeting.type === "voice_room"} speakerId={speakerId} onLeave={leave} />;
  const meeting = phase.meeting;
  return (
    <GuestPreJoin
      meeting={meeting}
      token={token}
      speakerId={speakerId}
      onSpeaker={setSpeakerId}
      onJoin={(name, email, media) => join(meeting, name, email, media)}
      onContinueAsMember={() => {
        leave();
        openMeeting({ id: meeting.meetingId, type: meeting.type as never });
      }}
      onBack={leave}
    />
  );
}

export default function GuestJoinPage({ token, onLeave }: { token: string; onLeave: () => void }) {
  const [current, setCurrent] = useState(token);
  useEffect(() => setCurrent(token), [token]);
  if (!current) return <LinkForm onToken={setCurrent} onBack={onLeave} />;
  return <GuestMeeting key={current} token={current} onLeave={onLeave} />;
}
