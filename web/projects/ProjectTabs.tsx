// The project's Files, Discussions and Approvals tabs.
import { useInfiniteQuery, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { apiRequest } from "@/api/client";
import { uploadFile } from "@/desktop/upload";
import { AttachmentCard } from "@/files";
import { errorToast } from "@/store/toasts";
import { Button } from "@/ui/button";
import type { Project } from "./api";
import type { Task } from "./tasks";

const seg = encodeURIComponent;
const FIELD = "h-9 rounded-md border border-border bg-background px-2 text-sm";

interface Comment {
  id: string;
  authorId: string;
  content: string;
  attachments: Array<{ fileId: string; name: string; mimeType: string; size: number }>;
  createdAt: string;
  deletedAt: string | null;
}
interface Approval {
  id: string;
  resourceType: string;
  resourceId: string;
  requestedBy: string;
  message: string | null;
  status: string;
}

function useRefresh(projectId: string) {
  const qc = useQueryClient();
  return (key: string) => {
    void qc.invalidateQueries({ queryKey: [key, projectId] });
    void qc.invalidateQueries({ queryKey: ["project-activity", projectId] });
  };
}

export function FilesTab({ project }: { project: Project }) {
  const files = useQuery({
    queryKey: ["project-attachments", project.id],
    queryFn: () => apiRequest<Array<{ id: string; fileId: string }>>(`/projects/${seg(project.id)}/attachments`),
  });
  const refresh = useRefresh(project.id);
  const [busy, setBusy] = useState(false);
  const upload = async (file: File) => {
    setBusy(true);
    try {
      const rec = await uploadFile(file, { resourceType: "project", resourceId: project.id, metadata: { projectName: project.name } });
      await apiRequest(`/projects/${seg(project.id)}/attachments`, { method: "POST", body: { fileId: rec.id } });
    } catch (e) {
      errorToast(e, "Couldn't upload the file");
    }
    setBusy(false);
    refresh("project-attachments");
    refresh("project-files");
  };
  const remove = (fileId: string) =>
    apiRequest(`/projects/${seg(project.id)}/attachments/${seg(fileId)}`, { method: "DELETE" }).then(
      () => refresh("project-attachments"),
      (e) => errorToast(e, "Couldn't remove the attachment"),
    );
  const list = files.data ?? [];
  return (
    <section className="flex flex-col gap-3">
      <label className="inline-flex w-fit cursor-pointer items-center rounded-md bg-primary px-3 py-1.5 text-sm text-on-primary">
        {busy ? "Uploading…" : "Upload file"}
        <input
          type="file"
          className="sr-only"
          aria-label="Upload file"
          disabled={busy}
          onChange={(e) => {
            const f = e.target.files?.[0];
            e.target.value = "";
            if (f) void upload(f);
          }}
        />
      </label>
      {list.length ? (
        list.map((a) => (
          <div key={a.id} className="flex items-center gap-2" data-file={a.fileId}>
            <AttachmentCard fileId={a.fileId} className="flex-1" />
            <Button size="sm" variant="ghost" onClick={() => void remove(a.fileId)}>
              Remove
            </Button>
          </div>
        ))
      ) : files.isLoading ? null : (
        <p className="text-sm text-text-muted">No project files.</p>
      )}
    </section>
  );
}

export function DiscussionsTab({ project, me, nameOf }: { project: Project; me: string | null; nameOf: (id: string) => string }) {
  const pages = useInfiniteQuery({
    queryKey: ["project-comments", project.id],
    queryFn: ({ pageParam }) =>
      apiRequest<{ items: Comment[]; nextCursor: string | null }>(`/projects/${seg(project.id)}/comments${pageParam ? `?cursor=${seg(pageParam)}` : ""}`),
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.nextCursor ?? undefined,
  });
  const refresh = useRefresh(project.id);
  const [text, setText] = useState("");
  const [editing, setEditing] = useState<{ id: string; text: string } | null>(null);
  // Older pages come later from the service and are shown above the newer ones.
  const comments = [...(pages.data?.pages ?? [])].reverse().flatMap((p) => p.items);
  const post = useMutation({
    mutationFn: (body: { content: string; attachments: unknown[] }) => apiRequest(`/projects/${seg(project.id)}/comments`, { method: "POST", body }),
    onSuccess: () => {
      setText("");
      refresh("project-comments");
    },
    onError: (e) => errorToast(e),
  });
  const send = () => text.trim() && post.mutate({ content: text.trim(), attachments: [] });
  const attach = async (file: File) => {
    try {
      const rec = await uploadFile(file, { resourceType: "project", resourceId: project.id, metadata: { projectName: project.name } });
      post.mutate({ content: "", attachments: [{ fileId: rec.id, name: file.name, mimeType: file.type || "application/octet-stream", size: file.size }] });
    } catch (e) {
      errorToast(e, "Couldn't upload the file");
    }
  };
  const change = (id: string, method: "PATCH" | "DELETE", content?: string) =>
    apiRequest(`/project-comments/${seg(id)}`, { method, body: content === undefined ? undefined : { content } }).then(
      () => {
        setEditing(null);
        refresh("project-comments");
      },
      (e) => errorToast(e),
    );
  return (
    <section className="flex flex-col gap-2" aria-label="Discussions">
      {pages.hasNextPage ? (
        <Button size="sm" variant="ghost" className="w-fit" onClick={() => void pages.fetchNextPage()}>
          Load older
        </Button>
      ) : null}
      {comments.length ? (
        comments.map((c) => (
          <article key={c.id} className="rounded-md border border-border p-2 text-sm" data-comment={c.id}>
            <p className="text-xs text-text-muted">{nameOf(c.authorId)}</p>
            {c.deletedAt ? (
              <p className="italic text-text-muted">Comment deleted</p>
            ) : editing?.id === c.id ? (
              <div className="flex gap-2">
                <input
                  aria-label="Edit comment"
                  className={`${FIELD} flex-1`}
                  value={editing.text}
                  onChange={(e) => setEditing({ id: c.id, text: e.target.value })}
                />
                <Button size="sm" onClick={() => editing.text.trim() && void change(c.id, "PATCH", editing.text.trim())}>
                  Save
                </Button>
              </div>
            ) : (
              <p className="whitespace-pre-wrap">{c.content}</p>
            )}
            {!c.deletedAt ? c.attachments.map((a) => <AttachmentCard key={a.fileId} fileId={a.fileId} className="mt-1" />) : null}
            {!c.deletedAt && c.authorId === me && editing?.id !== c.id ? (
              <div className="mt-1 flex gap-1">
                <Button size="sm" variant="ghost" onClick={() => setEditing({ id: c.id, text: c.content })}>
                  Edit
                </Button>
                <Button size="sm" variant="ghost" onClick={() => void change(c.id, "DELETE")}>
                  Delete
                </Button>
              </div>
            ) : null}
          </article>
        ))
      ) : pages.isLoading ? null : (
        <p className="text-sm text-text-muted">No discussions yet.</p>
      )}
      <div className="flex gap-2">
        <input
          aria-label="Write a comment"
          className={`${FIELD} flex-1`}
          value={text}
          onChange={(e) => setText(e.target.value)}
          onKeyDown={(e) => e.key === "Enter" && send()}
        />
        <label className="cursor-pointer self-center text-sm text-primary">
          Attach
          <input
            type="file"
            className="sr-only"
            aria-label="Attach a file"
            onChange={(e) => {
              const f = e.target.files?.[0];
              e.target.value = "";
              if (f) void attach(f);
            }}
          />
        </label>
        <Button size="sm" onClick={send} disabled={!text.trim()}>
          Send
        </Button>
      </div>
    </section>
  );
}

export function ApprovalsTab({ project, tasks, nameOf, canDecide }: { project: Project; tasks: Task[]; nameOf: (id: string) => string; canDecide: boolean }) {
  const list = useQuery({ queryKey: ["approvals", project.id], queryFn: () => apiRequest<Approval[]>(`/approvals?projectId=${seg(project.id)}`) });
  const refresh = useRefresh(project.id);
  const [taskId, setTaskId] = useState("");
  const [note, setNote] = useState("");
  const request = () =>
    apiRequest("/approvals", {
      method: "POST",
      body: { projectId: project.id, resourceType: "task", resourceId: taskId, message: note.trim() || undefined },
    }).then(
      () => {
        setTaskId("");
        setNote("");
        refresh("approvals");
      },
      (e) => errorToast(e),
    );
  const decide = (id: string, status: "approved" | "rejected") =>
    apiRequest(`/approvals/${seg(id)}`, { method: "PATCH", body: { status } }).then(
      () => refresh("approvals"),
      (e) => errorToast(e),
    );
  const items = list.data ?? [];
  return (
    <section className="flex flex-col gap-2" aria-label="Approvals">
      <div className="flex gap-2">
        <select aria-label="Task to approve" className={`${FIELD} w-56`} value={taskId} onChange={(e) => setTaskId(e.target.value)}>
          <option value="">Choose a task</option>
          {tasks.map((t) => (
            <option key={t.id} value={t.id}>
              {t.title}
            </option>
          ))}
        </select>
        <input aria-label="Note" placeholder="Note (optional)" className={`${FIELD} flex-1`} value={note} onChange={(e) => setNote(e.target.value)} />
        <Button size="sm" disabled={!taskId} onClick={() => void request()}>
          Request
        </Button>
      </div>
      {items.length ? (
        items.map((a) => (
          <article key={a.id} className="flex items-center gap-3 rounded-md border border-border p-2 text-sm" data-approval={a.id}>
            <div className="flex-1">
              <p className="font-medium">{[a.resourceType, tasks.find((t) => t.id === a.resourceId)?.title].filter(Boolean).join(" · ")}</p>
              <p className="text-xs text-text-muted">Requested by {nameOf(a.requestedBy)}</p>
              {a.message ? <p>{a.message}</p> : null}
            </div>
            <span className="text-xs">{a.status}</span>
            {a.status === "pending" && canDecide ? (
              <>
                <Button size="sm" onClick={() => void decide(a.id, "approved")}>
                  Approve
                </Button>
                <Button size="sm" variant="ghost" onClick={() => void decide(a.id, "rejected")}>
                  Reject
                </Button>
              </>
            ) : null}
          </article>
        ))
      ) : list.isLoading ? null : (
        <p className="text-sm text-text-muted">No approval requests.</p>
      )}
    </section>
  );
}
