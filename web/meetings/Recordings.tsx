// The recordings tab: meeting files grouped by meeting, newest group first, with a player (a
// fetched blob) and downloads through the host.
import { useState } from "react";
import { MediaPlayer } from "@/files";
import { downloadStoredFile } from "@/desktop/save-file";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { EmptyState, ErrorPanel, SkeletonRows } from "@/ui/misc";
import { useRecordings, type RecordingFile } from "./api";
import { groupRecordings } from "./recordings";
import type { Meeting } from "./types";
import { fileSize } from "./wording";

export function Recordings({ meetings }: { meetings: Meeting[] }) {
  const q = useRecordings(true);
  const [playing, setPlaying] = useState<RecordingFile | null>(null);
  if (q.isLoading) return <SkeletonRows rows={3} />;
  if (q.isError) return <ErrorPanel onRetry={() => void q.refetch()} />;
  const groups = groupRecordings(q.data ?? []);
  if (!groups.length) return <EmptyState title="No recordings yet" description="Meeting recordings appear here after a recorded meeting ends." />;
  return (
    <div className="flex flex-col gap-4">
      {groups.map((g) => (
        <section key={g.meetingId} aria-label={meetings.find((m) => m.id === g.meetingId)?.title ?? "Meeting recording"}>
          <h3 className="text-sm font-semibold">
            {meetings.find((m) => m.id === g.meetingId)?.title ?? "Meeting recording"}
            <span className="ml-2 font-normal text-text-muted">
              {g.files.length} {g.files.length === 1 ? "file" : "files"}
            </span>
          </h3>
          <ul className="mt-2 flex flex-col gap-1">
            {g.files.map((f) => (
              <li key={f.id} className="flex items-center gap-3 rounded-md border border-border bg-surface px-3 py-2 text-sm">
                <span className="min-w-0 flex-1 truncate">{f.originalName}</span>
                <span className="text-xs text-text-muted">{fileSize(f.size)}</span>
                <span className="text-xs text-text-muted">
                  {new Date(f.createdAt).toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric" })}
                </span>
                {f.mimeType.startsWith("video/") ? (
                  <Button size="sm" variant="secondary" onClick={() => setPlaying(f)}>
                    Play
                  </Button>
                ) : null}
                <Button size="sm" variant="ghost" onClick={() => void downloadStoredFile(f.id, f.originalName, "Download failed")}>
                  Download
                </Button>
              </li>
            ))}
          </ul>
        </section>
      ))}
      {playing ? (
        <Dialog open onOpenChange={(o) => !o && setPlaying(null)} title={playing.originalName} className="w-[min(92vw,56rem)]">
          <MediaPlayer file={playing} kind="video" failed="Couldn't load the recording" />
        </Dialog>
      ) : null}
    </div>
  );
}
