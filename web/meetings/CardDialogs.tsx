// The dialogs a card's menu opens: "Add to calendar", "Email guest invite" and the AI summary.
import { useEffect, useRef, useState } from "react";
import { useMutation } from "@tanstack/react-query";
import { openExternal } from "@/native/opener";
import { saveFile } from "@/desktop/save-file";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { getMeetingTranscript, sendMeetingGuestInvites, summarize } from "./api";
import { icsFileName } from "@/calls/ical";
import { meetingGoogleUrl, meetingIcs, meetingIcsTimes, REMINDER_CHOICES } from "./ical";
import { timeOf } from "./MeetingCard";
import type { Meeting } from "./types";
import { invitedText, parseEmails, SUMMARY_PROMPT, summarySource } from "./wording";

export function CalendarDialog({ m, onClose }: { m: Meeting; onClose(): void }) {
  const [reminder, setReminder] = useState(15);
  const { start, end } = meetingIcsTimes(m);
  const download = () => void saveFile(new Blob([meetingIcs(m, reminder)], { type: "text/calendar" }), icsFileName(m.title));
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Add to calendar">
      <div className="flex flex-col gap-3 text-sm">
        <p className="font-medium">{m.title}</p>
        <p className="text-text-muted">
          {new Date(start).toLocaleDateString("en-US", { weekday: "long", month: "long", day: "numeric", year: "numeric" })}, {timeOf(start)} – {timeOf(end)}
        </p>
        <label className="font-medium">
          Reminder
          <select
            className="mt-1 w-full rounded-md border border-border bg-background px-3 py-2"
            value={reminder}
            onChange={(e) => setReminder(Number(e.target.value))}
          >
            {REMINDER_CHOICES.map(([v, l]) => (
              <option key={v} value={v}>
                {l}
              </option>
            ))}
          </select>
        </label>
        <p className="text-xs text-text-muted">
          The reminder is saved into the .ics file; Google Calendar applies your account's default reminder to new events.
        </p>
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => void openExternal(meetingGoogleUrl(m))}>
            Google Calendar
          </Button>
          <Button onClick={download}>Download .ics</Button>
        </div>
      </div>
    </Dialog>
  );
}

export function InviteDialog({ m, onClose }: { m: Meeting; onClose(): void }) {
  const [text, setText] = useState("");
  const emails = parseEmails(text);
  const send = useMutation({
    mutationFn: () => sendMeetingGuestInvites(m.id, emails),
    onSuccess: (r) => {
      toast.success(invitedText(r?.sent ?? emails.length));
      onClose();
    },
    onError: (e) => errorToast(e, "Could not send guest invites"),
  });
  return (
    <Dialog
      open
      onOpenChange={(o) => !o && onClose()}
      title="Email guest invite"
      description={
        <>
          Guests get an email with a join link and a calendar invite (with reminder), so &quot;{m.title}&quot; lands on their calendar — no Corvanta account
          needed.
        </>
      }
    >
      <div className="flex flex-col gap-2 text-sm">
        <label className="font-medium">
          Guest emails
          <textarea
            aria-label="Guest emails"
            className="mt-1 w-full rounded-md border border-border bg-background px-3 py-2"
            rows={3}
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
        </label>
        <p className="text-xs text-text-muted">Separate multiple addresses with commas, spaces, or new lines.</p>
        <div className="flex justify-end">
          <Button disabled={!emails.length || send.isPending} onClick={() => send.mutate()}>
            {send.isPending ? "Sending…" : "Send invites"}
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function SummaryDialog({ m, nameOf, onClose }: { m: Meeting; nameOf(id: string): string | undefined; onClose(): void }) {
  const [state, setState] = useState<{ text: string | null; loading: boolean; empty: boolean }>({ text: null, loading: true, empty: false });
  // One summary per opening: the title, names and close are read as they are when needed, not asked again.
  const latest = useRef({ title: m.title, nameOf, onClose });
  latest.current = { title: m.title, nameOf, onClose };
  const id = m.id;
  useEffect(() => {
    let live = true;
    (async () => {
      try {
        const { items } = await getMeetingTranscript(id);
        if (!items?.length) {
          if (live) setState({ text: null, loading: false, empty: true });
          return;
        }
        const r = await summarize(SUMMARY_PROMPT, summarySource(latest.current.title, items, latest.current.nameOf));
        if (live) setState({ text: r?.result ?? null, loading: false, empty: false });
      } catch (e) {
        errorToast(e, "Couldn't generate a summary");
        if (live) latest.current.onClose();
      }
    })();
    return () => {
      live = false;
    };
  }, [id]);
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title={m.title + " — summary"}>
      <div className="max-h-[60vh] overflow-y-auto whitespace-pre-wrap text-sm">
        {state.loading ? "Generating summary…" : state.empty ? "This meeting has no transcript to summarize." : state.text || "No summary available."}
      </div>
    </Dialog>
  );
}
