// "Join a meeting": a guest link or token, a join code, or a meeting id.
import { useState } from "react";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { getGuestMeetingInfo, getMeeting, getMeetingByCode } from "./api";
import { meetingIdOfToken, parseJoinText } from "@/calls/join";
import { openMeeting } from "@/calls/open";

export function JoinDialog({ open, onClose }: { open: boolean; onClose(): void }) {
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [guestToken, setGuestToken] = useState<string | null>(null);

  const submit = async () => {
    const target = parseJoinText(text);
    if (!target || busy) return;
    setBusy(true);
    setError(null);
    setGuestToken(null);
    try {
      if (target.kind === "guest") {
        try {
          await getGuestMeetingInfo(target.token);
        } catch {
          setError("That meeting link is invalid or has expired.");
          return;
        }
        try {
          const m = await getMeeting(meetingIdOfToken(target.token));
          onClose();
          openMeeting(m);
        } catch {
          setError("You don't have member access to this meeting.");
          setGuestToken(target.token);
        }
        return;
      }
      if (target.kind === "code") {
        const m = await getMeetingByCode(target.code).catch(() => null);
        if (m) {
          onClose();
          openMeeting(m);
          return;
        }
      }
      const m = await getMeeting(target.id).catch(() => null);
      if (!m) {
        setError("Couldn't find a meeting for that code or link.");
        return;
      }
      onClose();
      openMeeting(m);
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title="Join a meeting"
      description={"Paste an invite link, enter a join code (e.g. " + "K7M2P4NQ" + "), or a meeting ID."}
    >
      <form
        className="flex flex-col gap-3"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <input
          autoFocus
          aria-label="Link, code, or meeting ID"
          placeholder="Link, code, or meeting ID"
          className="w-full rounded-md border border-border bg-background px-3 py-2 text-sm"
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
        {error ? (
          <p role="alert" className="text-sm text-red-600">
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          {guestToken ? (
            <Button
              variant="secondary"
              onClick={() => {
                onClose();
                useMainStore.getState().setGuestMeetingToken(guestToken);
              }}
            >
              Continue as guest
            </Button>
          ) : null}
          <Button type="submit" disabled={busy || !text.trim()}>
            {busy ? "Checking…" : "Join"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
