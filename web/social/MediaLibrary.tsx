// The media library: the organisation's images and videos, uploaded here and reused in posts.
import { useRef, useState } from "react";
import { Star, Upload } from "lucide-react";
import { uploadFile } from "@/desktop/upload";
import { downloadStoredFile } from "@/desktop/save-file";
import { copyText } from "@/native/clipboard";
import { serviceProfile } from "@/native/test-settings";
import { useMemberContext } from "@/shell/member-context";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { askConfirm } from "@/ui/confirm";
import { formatDateTime } from "@/ui/dates";
import { mayAct } from "./access";
import { addMedia, deleteMedia, type MediaAsset } from "./api";
import { ListState, Section, cardClass, fieldClass } from "./bits";
import { displayTitle } from "./format";
import { MediaGrid, Thumbnail } from "./MediaGrid";
import { isRecent, mediaKind, mediaSize, shareUrl, sortMedia, SORTS, type Sort } from "./media";
import { useAllPosts, useMedia, useRefresh } from "./queries";

const FILTERS = [
  ["all", "All"],
  ["image", "Images"],
  ["video", "Videos"],
  ["design", "Designs"],
  ["document", "Documents"],
  ["recent", "Recent"],
  ["starred", "Starred"],
] as const;
type Filter = (typeof FILTERS)[number][0];

function Details({ asset, onClose }: { asset: MediaAsset; onClose(): void }) {
  const member = useMemberContext()?.member;
  const refresh = useRefresh();
  const posts = useAllPosts();
  const usedIn = (posts.data ?? []).filter(
    (p) => (p.versions?.[0]?.mediaAssetIds ?? []).includes(asset.id) || (!!asset.campaignId && p.campaignId === asset.campaignId),
  );
  const remove = async () => {
    if (!(await askConfirm({ title: "Delete asset", text: `Delete "${asset.name}"?`, confirmLabel: "Delete", destructive: true }))) return;
    try {
      await deleteMedia(asset.id);
      toast.success("Asset deleted");
      onClose();
      await refresh();
    } catch (e) {
      errorToast(e);
    }
  };
  return (
    <aside aria-label="Asset details" className={`${cardClass} w-72 shrink-0 space-y-3 self-start`}>
      <div className="aspect-video overflow-hidden rounded-md bg-surface-elevated">
        <Thumbnail asset={asset} />
      </div>
      <h3 className="break-all font-medium">{asset.name}</h3>
      <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-xs">
        <dt className="text-text-muted">Type</dt>
        <dd>{asset.mimeType}</dd>
        <dt className="text-text-muted">Size</dt>
        <dd>{mediaSize(asset.size)}</dd>
        {asset.width && asset.height ? (
          <>
            <dt className="text-text-muted">Dimensions</dt>
            <dd>
              {asset.width} × {asset.height}
            </dd>
          </>
        ) : null}
        <dt className="text-text-muted">Added</dt>
        <dd>{formatDateTime(asset.createdAt)}</dd>
      </dl>
      <div className="flex flex-wrap gap-2">
        <Button size="sm" variant="secondary" onClick={() => void downloadStoredFile(asset.fileId, asset.name)}>
          Download
        </Button>
        <Button
          size="sm"
          variant="secondary"
          onClick={() => copyText(shareUrl(serviceProfile().webAppOrigin, asset.fileId)).then(() => toast.success("File URL copied"), errorToast)}
        >
          Share
        </Button>
        {mayAct(member, "social.media.delete") ? (
          <Button size="sm" variant="ghost" className="text-red-600" onClick={() => void remove()}>
            Delete
          </Button>
        ) : null}
      </div>
      <div>
        <h4 className="text-sm font-medium">Used In</h4>
        {posts.isLoading ? <p className="text-xs text-text-muted">Loading…</p> : null}
        <ul className="mt-1 space-y-1 text-xs">
          {usedIn.map((p) => (
            <li key={p.id} className="truncate">
              {displayTitle(p)}
            </li>
          ))}
          {!posts.isLoading && usedIn.length === 0 ? <li className="text-text-muted">Not used in any post yet.</li> : null}
        </ul>
      </div>
    </aside>
  );
}

export function useFilteredMedia() {
  const media = useMedia();
  const [filter, setFilter] = useState<Filter>("all");
  const [sort, setSort] = useState<Sort>("Newest First");
  const [search, setSearch] = useState("");
  const [starred, setStarred] = useState<Set<string>>(() => new Set());
  const q = search.trim().toLowerCase();
  const list = sortMedia(
    (media.data ?? []).filter(
      (a) =>
        (!q || a.name.toLowerCase().includes(q)) &&
        (filter === "all" ||
          (filter === "recent"
            ? isRecent(a)
            : filter === "starred"
              ? starred.has(a.id)
              : mediaKind(a) === filter || (filter === "image" && mediaKind(a) === "design"))),
    ),
    sort,
  );
  const toolbar = (
    <div className="flex flex-wrap items-center gap-2">
      <div role="tablist" aria-label="Kinds" className="flex flex-wrap gap-1">
        {FILTERS.map(([id, label]) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={filter === id}
            onClick={() => setFilter(id)}
            className={`rounded-full px-3 py-1 text-xs ${filter === id ? "bg-primary text-on-primary" : "bg-surface-elevated text-text-secondary hover:text-text"}`}
          >
            {label}
          </button>
        ))}
      </div>
      <input aria-label="Search media" placeholder="Search media" className={`${fieldClass} w-48`} value={search} onChange={(e) => setSearch(e.target.value)} />
      <select aria-label="Sort" className={`${fieldClass} w-40`} value={sort} onChange={(e) => setSort(e.target.value as Sort)}>
        {SORTS.map((s) => (
          <option key={s}>{s}</option>
        ))}
      </select>
    </div>
  );
  return { media, list, toolbar, starred, setStarred };
}

export default function MediaLibrary() {
  const member = useMemberContext()?.member;
  const refresh = useRefresh();
  const { media, list, toolbar, starred, setStarred } = useFilteredMedia();
  const [open, setOpen] = useState<string | null>(null);
  const [uploading, setUploading] = useState(0);
  const picker = useRef<HTMLInputElement>(null);
  const current = (media.data ?? []).find((a) => a.id === open) ?? null;

  const upload = async (files: File[]) => {
    const usable = files.filter((f) => /^(image|video)\//.test(f.type));
    if (usable.length < files.length) toast.error("Only images and videos can be uploaded");
    if (!usable.length) return;
    setUploading(usable.length);
    try {
      for (const f of usable) {
        const stored = await uploadFile(f, { resourceType: "social_media", resourceId: "library", metadata: { name: f.name } });
        await addMedia({ fileId: stored.id, name: f.name, mimeType: stored.mimeType || f.type, size: stored.size });
        setUploading((n) => n - 1);
      }
      toast.success("Upload complete");
    } catch (e) {
      errorToast(e);
    } finally {
      setUploading(0);
      await refresh();
    }
  };

  return (
    <Section
      title="Media Library"
      actions={
        mayAct(member, "social.media.upload") ? (
          <>
            <input
              ref={picker}
              type="file"
              multiple
              accept="image/*,video/*"
              className="hidden"
              data-testid="media-upload-input"
              onChange={(e) => {
                const files = [...(e.target.files ?? [])];
                e.target.value = "";
                void upload(files);
              }}
            />
            <Button size="sm" disabled={uploading > 0} onClick={() => picker.current?.click()}>
              <Upload size={14} aria-hidden />
              {uploading > 0 ? `Uploading ${uploading}…` : "Upload"}
            </Button>
          </>
        ) : null
      }
    >
      {toolbar}
      <div className="flex gap-4">
        <div className="min-w-0 flex-1">
          <ListState
            loading={media.isLoading}
            error={media.error}
            isEmpty={list.length === 0}
            empty="No media yet — upload images or videos to reuse across posts."
          >
            <MediaGrid assets={list} selected={open} starred={starred} onOpen={(a) => setOpen(a.id === open ? null : a.id)} />
          </ListState>
        </div>
        {current ? (
          <div className="space-y-2">
            <Button
              size="sm"
              variant="ghost"
              aria-pressed={starred.has(current.id)}
              onClick={() =>
                setStarred((s) => {
                  const next = new Set(s);
                  if (next.has(current.id)) next.delete(current.id);
                  else next.add(current.id);
                  return next;
                })
              }
            >
              <Star size={14} aria-hidden />
              {starred.has(current.id) ? "Unstar" : "Star"}
            </Button>
            <Details key={current.id} asset={current} onClose={() => setOpen(null)} />
          </div>
        ) : null}
      </div>
    </Section>
  );
}
