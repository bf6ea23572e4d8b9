// The button on an object that carries an address: it opens the address in the system's browser.
import { Link2 } from "lucide-react";
import { isOpenableUrl, openExternal } from "@/native/opener";
import type { BoardObject } from "../geometry/types";

export const linkOf = (o: BoardObject): string | null =>
  typeof o.metadata?.linkUrl === "string" && isOpenableUrl(o.metadata.linkUrl) ? o.metadata.linkUrl : null;

export function LinkButton({ o, url, z }: { o: BoardObject; url: string; z: number }) {
  return (
    <button
      data-no-board
      aria-label="Open link"
      title={url}
      className="absolute left-0 top-0 grid h-6 w-6 place-items-center rounded-full border border-border bg-surface text-primary shadow"
      style={{ transform: `translate(${o.x + o.width}px, ${o.y}px) scale(${1 / z}) translate(-50%, -50%)`, transformOrigin: "0 0", zIndex: 3 }}
      onPointerDown={(e) => e.stopPropagation()}
      onDoubleClick={(e) => e.stopPropagation()}
      onClick={() => void openExternal(url)}
    >
      <Link2 size={14} />
    </button>
  );
}
