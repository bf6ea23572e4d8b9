// The details panel of a file: preview, facts, sharing (grants and share links), version history
// and comments.
import { useState } from "react";
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Download, Link2, X } from "lucide-react";
import type { Member } from "@/api/members";
import { copyText } from "@/native/clipboard";
import { showErrorToast, showSuccessToast } from "@/desktop/app-core";
import { Button } from "@/ui/button";
import { Spinner } from "@/ui/misc";
import { downloadFile, fetchFileBlob, fetchPreviewBlob, firstBlob, type StoredFile } from "@/files/api";
import { FileIcon } from "@/files/FileIcon";
import { driveKind, driveKindLabel, previewKind, RENDER_LIMIT_BYTES } from "@/files/kinds";
import { driveSize } from "@/files/sizes";
import { useBlobUrl, useLoaded } from "@/files/object-url";
import { MediaPlayer } from "@/files/MediaPreview";
import { PdfFirstPage } from "@/files/PdfView";
import { ArchiveEntries } from "@/files/ArchiveEntries";
import { driveApi, shareLink } from "./api";
import { roleText } from "./ShareDialog";

const PREVIEW_NONE = "Preview isn't available for this file type.";
const TEXT_LIMIT = 20_000;

function DetailsImage({ file }: { file: StoredFile }) {
  const img = useBlobUrl(`${file.id}:${file.version ?? ""}:details`, (s) =>
    firstBlob([(x) => fetchPreviewBlob(file.id, "preview", x), (x) => fetchPreviewBlob(file.id, "thumbnail", x), (x) => fetchFileBlob(file.id, x)], s),
  );
  if (img.loading) return <Spinner label="Loading image" />;
  return img.url ? (
    <img src={img.url} alt={file.originalName} className="max-h-64 max-w-full rounded object-contain" />
  ) : (
    <p className="text-sm text-text-muted">{PREVIEW_NONE}</p>
  );
}

function DetailsText({ file }: { file: StoredFile }) {
  const type = (file.mimeType || "").toLowerCase();
  // The whole file is read only for text kinds within the rendering limit; above it, the service's preview.
  const readWhole = driveKind(file) === "text" && (type.startsWith("text/") || type === "application/json") && file.size <= RENDER_LIMIT_BYTES;
  const whole = useLoaded<string>(readWhole ? `${file.id}:${file.version ?? ""}:text` : null, async (s) => (await fetchFileBlob(file.id, s)).text());
  if (readWhole && whole.loading) return <Spinner label="Loading text" />;
  const text = (readWhole ? whole.value : null) ?? file.metadata?.textPreview ?? null;
  if (!text) return <p className="text-sm text-text-muted">{PREVIEW_NONE}</p>;
  return (
    <pre data-testid="details-text" className="max-h-72 overflow-auto whitespace-pre-wrap break-words rounded bg-surface-elevated p-2 font-mono text-xs">
      {text.slice(0, TEXT_LIMIT)}
    </pre>
  );
}

function DetailsPreview({ file }: { file: StoredFile }) {
  const kind = previewKind(file);
  if (kind === "image") return <DetailsImage file={file} />;
  if (kind === "video" || kind === "audio") return <MediaPlayer file={file} kind={kind} failed={PREVIEW_NONE} />;
  if (kind === "pdf") return <PdfFirstPage file={file} />;
  if (kind === "archive" && file.metadata?.archiveEntries?.length) return <ArchiveEntries file={file} />;
  return <DetailsText file={file} />;
}

export function DetailsPanel({
  fileId,
  userId,
  members,
  ownerName,
  locationText,
  dateText,
  onClose,
}: {
  fileId: string;
  userId: string;
  members: Member[];
  ownerName(id: string | null | undefined): string;
  locationText(file: StoredFile): string;
  dateText(iso?: string | null): string;
  onClose(): void;
}) {
  const qc = useQueryClient();
  const file = useQuery({ queryKey: ["file", fileId], queryFn: () => driveApi.getFile(fileId), staleTime: 0 });
  const grants = useQuery({ queryKey: ["drive-permissions", "file", fileId], queryFn: () => driveApi.listPermissions("file", fileId) });
  const shares = useQuery({ queryKey: ["drive-shares", fileId], queryFn: () => driveApi.getExternalShares(fileId) });
  const versions = useQuery({ queryKey: ["drive-versions", fileId], queryFn: () => driveApi.getFileVersions(fileId) });
  const comments = useQuery({ queryKey: ["drive-comments", fileId], queryFn: () => driveApi.listComments(fileId) });
  const [role, setRole] = useState("viewer");
  const [comment, setComment] = useState("");

  const act = async (fn: () => Promise<unknown>, ok: string | null, keys: unknown[][]) => {
    try {
      await fn();
      if (ok) showSuccessToast(ok);
      await Promise.all(keys.map((k) => qc.invalidateQueries({ queryKey: k })));
    } catch (e) {
      showErrorToast(e, "Something went wrong");
    }
  };
  const f = file.data;
  if (!f)
    return (
      <aside className="w-96 border-l border-border p-4">
        {file.isError ? <p className="text-sm text-text-muted">Unable to load file</p> : <Spinner label="Loading details" />}
      </aside>
    );

  const personName = (id: string) => {
    if (id === userId) return "You";
    const u = members.find((m) => m.userId === id)?.user;
    return u?.email ?? u?.firstName ?? id;
  };
  const authorName = (id: string) => (id === userId ? "You" : members.find((m) => m.userId === id)?.user?.firstName || "Member");
  const liveGrants = (grants.data ?? []).filter((g) => !g.revokedAt);
  const list = versions.data ?? [];
  const newest = list.reduce((m, v) => Math.max(m, v.version), 0);

  const fields: Array<[string, string]> = [
    ["Owner", ownerName(f.uploaderId)],
    ["Type", `${driveKindLabel(f)} (${f.mimeType || "unknown"})`],
    ["Size", driveSize(f.size)],
    ["Created", dateText(f.createdAt)],
    ["Modified", dateText(f.updatedAt ?? f.createdAt)],
    ["Location", locationText(f)],
    ["Version", "v" + (f.version ?? 1)],
  ];

  return (
    <aside
      data-testid="details-panel"
      aria-label="Details"
      className="flex w-96 shrink-0 flex-col gap-4 overflow-auto border-l border-border bg-surface p-4 text-sm"
    >
      <div className="flex items-center justify-between">
        <h2 className="font-semibold">Details</h2>
        <Button size="icon" variant="ghost" aria-label="Close details" onClick={onClose}>
          <X size={16} />
        </Button>
      </div>
      <div className="flex items-start gap-3">
        <FileIcon file={f} size={28} />
        <div className="min-w-0 flex-1">
          <p className="break-words font-medium">{f.originalName}</p>
          <p className="text-xs text-text-muted">{`${driveKindLabel(f)} · ${driveSize(f.size)}`}</p>
        </div>
      </div>
      <Button size="sm" variant="secondary" onClick={() => void downloadFile(f)}>
        <Download size={14} /> Download
      </Button>
      <section data-testid="details-preview">
        <DetailsPreview key={`${f.id}:${f.version}`} file={f} />
      </section>
      <dl className="grid grid-cols-[6rem_1fr] gap-x-2 gap-y-1">
        {fields.map(([k, v]) => (
          <div key={k} className="contents">
            <dt className="text-text-muted">{k}</dt>
            <dd className="min-w-0 break-all">{v}</dd>
          </div>
        ))}
      </dl>

      <section className="flex flex-col gap-2">
        <h3 className="font-semibold">Sharing</h3>
        <ul className="flex flex-col gap-1" data-testid="details-grants">
          {liveGrants.map((g) => (
            <li key={g.id} className="flex items-center gap-2">
              <span className="min-w-0 flex-1 truncate">
                {g.principalType === "organisation" ? "Everyone in organisation" : g.principalType === "user" ? personName(g.principalId) : g.principalId}
              </span>
              <span className="text-text-muted">{roleText(g.role)}</span>
              <Button
                size="icon"
                variant="ghost"
                aria-label={`Remove access for ${personName(g.principalId)}`}
                onClick={() => act(() => driveApi.revokePermission(g.id), null, [["drive-permissions", "file", fileId]])}
              >
                <X size={14} />
              </Button>
            </li>
          ))}
        </ul>
        <div className="flex gap-2">
          <select
            aria-label="Add people…"
            className="h-8 min-w-0 flex-1 rounded-md border border-border bg-background px-2"
            value=""
            onChange={(e) => {
              const principalId = e.target.value;
              if (principalId)
                void act(() => driveApi.grantPermission("file", fileId, { principalType: "user", principalId, role }), "Access granted", [
                  ["drive-permissions", "file", fileId],
                ]);
            }}
          >
            <option value="">Add people…</option>
            {members
              .filter((m) => m.userId !== userId && m.role?.roleCategory !== "guest")
              .map((m) => (
                <option key={m.userId} value={m.userId}>
                  {m.user?.email ?? m.userId}
                </option>
              ))}
          </select>
          <select
            aria-label="Access role"
            className="h-8 rounded-md border border-border bg-background px-2"
            value={role}
            onChange={(e) => setRole(e.target.value)}
          >
            <option value="viewer">Viewer</option>
            <option value="commenter">Commenter</option>
            <option value="editor">Editor</option>
          </select>
        </div>
        <ul className="flex flex-col gap-1" data-testid="share-links">
          {(shares.data ?? []).map((s) => (
            <li key={s.id} className="flex items-center gap-2 text-xs">
              <Link2 size={12} />
              <span className="min-w-0 flex-1 truncate">{`/shares/${s.token.slice(0, 10)}… · ${s.viewCount} views`}</span>
              <Button
                size="icon"
                variant="ghost"
                aria-label="Revoke link"
                onClick={() => act(() => driveApi.revokeExternalShare(s.id), null, [["drive-shares", fileId]])}
              >
                <X size={14} />
              </Button>
            </li>
          ))}
        </ul>
        <Button
          size="sm"
          variant="secondary"
          onClick={() =>
            act(
              async () => {
                const { token } = await driveApi.createExternalShare(fileId);
                await copyText(shareLink(token));
              },
              "Share link copied to clipboard",
              [["drive-shares", fileId]],
            )
          }
        >
          <Link2 size={14} /> Create shareable link
        </Button>
      </section>

      <section className="flex flex-col gap-2">
        <h3 className="font-semibold">Version history</h3>
        {list.length === 0 ? <p className="text-text-muted">No previous versions.</p> : null}
        <ul className="flex flex-col gap-1" data-testid="versions">
          {list.map((v, i) => (
            <li key={v.id} className="flex items-center gap-2">
              <span className="font-medium">{"v" + (v.version ?? list.length - i)}</span>
              <span className="min-w-0 flex-1 truncate text-xs text-text-muted">
                {[dateText(v.createdAt), driveSize(v.size), v.versionNote].filter(Boolean).join(" · ")}
              </span>
              {v.version !== newest ? (
                <Button
                  size="sm"
                  variant="ghost"
                  onClick={() =>
                    act(() => driveApi.restoreFileVersion(fileId, v.id), "Version restored", [["drive-versions", fileId], ["file", fileId], ["drive"]])
                  }
                >
                  Restore
                </Button>
              ) : null}
            </li>
          ))}
        </ul>
      </section>

      <section className="flex flex-col gap-2">
        <h3 className="font-semibold">Comments</h3>
        {(comments.data ?? []).length === 0 ? <p className="text-text-muted">No comments yet.</p> : null}
        <ul className="flex flex-col gap-2" data-testid="comments">
          {(comments.data ?? []).map((c) => (
            <li key={c.id}>
              <p className="text-xs text-text-muted">{`${authorName(c.authorId)} · ${dateText(c.createdAt)}`}</p>
              <p className="whitespace-pre-wrap break-words">{c.body}</p>
            </li>
          ))}
        </ul>
        <form
          className="flex gap-2"
          onSubmit={(e) => {
            e.preventDefault();
            const body = comment.trim();
            if (!body) return;
            void act(() => driveApi.createComment(fileId, body), null, [["drive-comments", fileId]]).then(() => setComment(""));
          }}
        >
          <input
            aria-label="Add a comment…"
            placeholder="Add a comment…"
            className="h-8 min-w-0 flex-1 rounded-md border border-border bg-background px-2"
            value={comment}
            onChange={(e) => setComment(e.target.value)}
          />
          <Button size="sm" type="submit">
            Post
          </Button>
        </form>
      </section>
    </aside>
  );
}
