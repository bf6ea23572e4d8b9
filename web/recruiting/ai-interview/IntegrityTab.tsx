// Integrity signals of the interview: badges, counters, the recording with the timeline that seeks
// it, and deleting the data.
import { useRef, useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { fetchFileBlob } from "@/files";
import { useBlobUrl } from "@/files/object-url";
import { useMemberContext } from "@/shell/member-context";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import type { InterviewSession } from "../types";
import { deleteInterviewIntegrity, getInterviewIntegrity, getMeetingFiles } from "./api";
import { EVENT_LABELS, eventDetail, pickRecording, SEVERITY_LABELS, type IntegrityEvent } from "./integrity";
import { clock } from "./progress";

const NOTE =
  "Integrity signals are approximate indicators captured on the candidate's device for human review. They do not establish misconduct — gaze and detection estimates can be affected by lighting, camera angle, hardware and accessibility needs.";

export function IntegrityTab({ session, live }: { session: InterviewSession; live: boolean }) {
  const mc = useMemberContext();
  const qc = useQueryClient();
  const key = ["interview", "integrity", session.id];
  const data = useQuery({
    queryKey: key,
    queryFn: () => getInterviewIntegrity(session.id),
    refetchInterval: live ? 15_000 : false,
    meta: { suppressErrorToast: true },
  });
  const files = useQuery({ queryKey: ["meeting-recordings", "ai", session.id], queryFn: getMeetingFiles, meta: { suppressErrorToast: true } });
  const recording = files.data ? pickRecording(files.data, session.id) : null;
  const video = useBlobUrl(recording?.id ?? null, (signal) => fetchFileBlob(recording!.id, signal));
  const player = useRef<HTMLVideoElement>(null);
  const [confirm, setConfirm] = useState(false);
  const [deleting, setDeleting] = useState(false);

  const seek = (e: IntegrityEvent) => {
    const v = player.current;
    if (!v) return;
    v.currentTime = e.offsetMs / 1000;
    void v.play().catch(() => {});
  };
  const remove = async () => {
    setDeleting(true);
    try {
      qc.setQueryData(key, await deleteInterviewIntegrity(session.id));
      setConfirm(false);
    } finally {
      setDeleting(false);
    }
  };

  if (data.isError)
    return (
      <p role="alert" className="text-sm text-red-500">
        Could not load integrity data for this interview.
      </p>
    );
  if (!data.data) return <p className="text-sm text-text-muted">Loading…</p>;
  const { summary, events } = data.data;
  const canDelete = !!mc?.can("interview.candidate.delete");
  if (!summary && !events.length)
    return (
      <p className="text-sm text-text-muted">
        Integrity monitoring was not active for this interview — either the candidate did not enable it or the session predates the feature.
      </p>
    );
  const counters: Array<[string, number]> = summary
    ? [
        ["Integrity signals", summary.totalEvents],
        ["Face missing", summary.faceMissingEvents],
        ["Multiple faces", summary.multipleFaceEvents],
        ["Gaze deviations", summary.gazeDeviationEvents],
        ["Extended off-screen", summary.extendedOffscreenEvents],
        ["Device signals", summary.deviceEvents],
        ["Additional people", summary.personEvents],
      ]
    : [];
  return (
    <div className="flex flex-col gap-3 text-sm" data-testid="integrity">
      <div className="flex flex-wrap items-center gap-2">
        <span
          className={`rounded-full px-2 py-0.5 text-xs ${summary?.reviewRecommended ? "bg-red-500/15 text-red-600 dark:text-red-400" : "bg-emerald-500/15 text-emerald-600 dark:text-emerald-400"}`}
        >
          {summary?.reviewRecommended ? "Integrity review recommended" : "No elevated signals"}
        </span>
        {summary?.monitoringStatus === "unavailable" ? (
          <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs">Monitoring unavailable during this interview</span>
        ) : null}
        {live ? <span className="rounded-full bg-surface-elevated px-2 py-0.5 text-xs">Updating live</span> : null}
        <span className="flex-1" />
        {canDelete ? (
          <Button variant="secondary" size="sm" onClick={() => setConfirm(true)}>
            Delete data
          </Button>
        ) : null}
      </div>
      <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
        {counters.map(([label, n]) => (
          <div key={label} className="rounded-lg border border-border p-2">
            <p className="text-xs text-text-muted">{label}</p>
            <p className="text-lg font-semibold">{n}</p>
          </div>
        ))}
      </div>
      {recording && video.url ? (
        <div className="flex flex-col gap-1">
          <h3 className="font-semibold">Recording</h3>
          <video ref={player} aria-label="Recording" src={video.url} controls className="max-h-64 w-full rounded-lg bg-black" />
          <p className="text-xs text-text-muted">
            Timeline positions are approximate — they are measured from when monitoring started, not from the recording clock.
          </p>
        </div>
      ) : null}
      <h3 className="font-semibold">Signal timeline</h3>
      {events.length ? (
        <ul className="flex flex-col gap-1">
          {events.map((e) => (
            <li key={e.id}>
              <button
                className="flex w-full items-center gap-3 rounded-md border border-border px-2 py-1 text-left hover:bg-surface-elevated"
                onClick={() => seek(e)}
              >
                <span className="font-mono text-xs">{clock(e.offsetMs)}</span>
                <span className="flex-1">
                  {EVENT_LABELS[e.type] ?? e.type}
                  <span className="block text-xs text-text-muted">{eventDetail(e)}</span>
                </span>
                <span className="text-xs">{SEVERITY_LABELS[e.severity] ?? e.severity}</span>
              </button>
            </li>
          ))}
        </ul>
      ) : (
        <p className="text-text-muted">No integrity signals were recorded.</p>
      )}
      <p className="text-xs text-text-muted">{NOTE}</p>
      <Dialog
        open={confirm}
        onOpenChange={setConfirm}
        title="Delete integrity data?"
        description="This permanently removes all integrity signals and the summary for this interview. The interview itself is unaffected."
      >
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => setConfirm(false)}>
            Cancel
          </Button>
          <Button className="bg-red-600 text-white hover:bg-red-700" disabled={deleting} onClick={remove}>
            Delete
          </Button>
        </div>
      </Dialog>
    </div>
  );
}
