// The preview card of a message's first link. Its image is shown only from the bytes the service
// returned (never loaded from its remote address, which would tell that site who reads the
// channel); the link opens through the system's opener.
import { useQuery } from "@tanstack/react-query";
import { useBlobUrl } from "@/files";
import { openExternal } from "@/native/opener";
import { fetchLinkPreviewImage, getLinkPreview } from "../api";

export function LinkPreviewCard({ url }: { url: string }) {
  const q = useQuery({ queryKey: ["link-preview", url], queryFn: () => getLinkPreview(url), staleTime: 3_600_000, retry: 1 });
  const p = q.data;
  const image = useBlobUrl(p?.imageUrl && (p.title || p.description) ? "link-preview-image:" + p.imageUrl : null, () => fetchLinkPreviewImage(p!.imageUrl!));
  if (!p || (!p.title && !p.description)) return null;
  return (
    <button
      type="button"
      data-testid="link-preview"
      onClick={() => void openExternal(url)}
      className="mt-1 flex max-w-md overflow-hidden rounded-md border border-border bg-surface text-left hover:bg-surface-elevated"
    >
      {image.url && <img src={image.url} alt="" className="h-20 w-20 shrink-0 object-cover" data-testid="link-preview-image" />}
      <span className="min-w-0 p-2 text-xs">
        {p.title && <span className="block truncate font-semibold text-sm">{p.title}</span>}
        {p.description && <span className="line-clamp-2 block text-text-secondary">{p.description}</span>}
        <span className="block truncate text-text-muted">{p.siteName || p.domain}</span>
      </span>
    </button>
  );
}
