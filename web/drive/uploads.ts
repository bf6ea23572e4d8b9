// Upload rows of the drive page: each accepted file uploads at once with its own abort handle;
// rows can be cancelled, retried and cleared; the page reloads once no upload has finished for
// 400 ms.
import { useCallback, useEffect, useRef, useState } from "react";
import { uploadFile } from "@/desktop/upload";
import { friendlyAuthMessage } from "@/api/errors";
import { toast } from "@/store/toasts";
import { driveSize } from "@/files/sizes";
import { limitError, planFolderUpload } from "./rules";

export type UploadStatus = "uploading" | "done" | "error" | "cancelled";

export interface UploadRow {
  id: string;
  file: File;
  name: string;
  size: number;
  progress: number;
  status: UploadStatus;
  error?: string;
  abort: AbortController;
  target: Target;
}

export interface Target {
  folderId: string | null;
  driveId: string | null;
}

let counter = 0;
const RELOAD_AFTER_MS = 400;

export function useUploads(limit: number | null | undefined, reload: () => void) {
  const [rows, setRows] = useState<UploadRow[]>([]);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const reloadRef = useRef(reload);
  reloadRef.current = reload;
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);

  const finished = useCallback(() => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => reloadRef.current(), RELOAD_AFTER_MS);
  }, []);

  const patch = (id: string, p: Partial<UploadRow>) => setRows((rs) => rs.map((r) => (r.id === id ? { ...r, ...p } : r)));

  const run = useCallback(
    (row: UploadRow) => {
      uploadFile(row.file, undefined, row.target, (pct) => patch(row.id, { progress: pct }), row.abort.signal)
        .then(
          () => patch(row.id, { status: "done", progress: 100 }),
          (e) => patch(row.id, row.abort.signal.aborted ? { status: "cancelled" } : { status: "error", error: friendlyAuthMessage(e, "Upload failed") }),
        )
        .finally(finished);
    },
    [finished],
  );

  /** Checks each file against the limit before any request, then uploads the accepted ones. */
  const add = useCallback(
    (files: File[], target: Target) => {
      const accepted: UploadRow[] = [];
      for (const file of files) {
        const err = limitError(file, limit, driveSize(limit ?? 0));
        if (err) {
          toast.error(err);
          continue;
        }
        accepted.push({
          id: `up-${Date.now()}-${++counter}`,
          file,
          name: file.name,
          size: file.size,
          progress: 0,
          status: "uploading",
          abort: new AbortController(),
          target,
        });
      }
      if (!accepted.length) return;
      setRows((rs) => [...rs, ...accepted]);
      accepted.forEach(run);
    },
    [limit, run],
  );

  const cancel = (id: string) => rows.find((r) => r.id === id && r.status === "uploading")?.abort.abort();
  const retry = (id: string) => {
    const row = rows.find((r) => r.id === id);
    if (!row || row.status !== "error") return;
    const fresh: UploadRow = { ...row, status: "uploading", progress: 0, error: undefined, abort: new AbortController() };
    setRows((rs) => rs.map((r) => (r.id === id ? fresh : r)));
    run(fresh);
  };
  const clearFinished = () => setRows((rs) => (rs.some((r) => r.status === "uploading") ? rs : []));
  return { rows, add, cancel, retry, clearFinished };
}

/**
 * A folder upload: each directory's chain is created level by level (every prefix once), then its
 * files upload into it; a directory that cannot be created skips its files and the rest continue.
 */
export async function uploadFolder(
  files: File[],
  target: Target,
  createFolder: (name: string, parentId: string | null, driveId: string | null) => Promise<{ id: string }>,
  add: (files: File[], target: Target) => void,
): Promise<void> {
  const plan = planFolderUpload(files);
  const created = new Map<string, string>();
  const failed = new Set<string>();
  for (const dir of plan.directories) {
    const parent = dir.includes("/") ? dir.slice(0, dir.lastIndexOf("/")) : "";
    if (parent && failed.has(parent)) {
      failed.add(dir);
      continue;
    }
    try {
      const parentId = parent ? created.get(parent)! : target.folderId;
      const f = await createFolder(dir.split("/").pop()!, parentId, target.driveId);
      created.set(dir, f.id);
    } catch (e) {
      failed.add(dir);
      toast.error(friendlyAuthMessage(e, "Could not create folder " + dir));
    }
  }
  for (const [dir, list] of plan.byDirectory) {
    if (dir && !created.has(dir)) continue;
    add(list, dir ? { folderId: created.get(dir)!, driveId: target.driveId } : target);
  }
}
