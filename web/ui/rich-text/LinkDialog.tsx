// "Link URL" preset with the current link or "https://"; an empty answer removes the link; other
// schemes are refused.
import { useState } from "react";
import type { Editor } from "@tiptap/react";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { Input } from "@/ui/input";
import { isAllowedLink } from "./link";

export const LINK_REFUSED = "Use a web (http, https) or mailto: address";

export function LinkDialog({ editor, onClose }: { editor: Editor; onClose(): void }) {
  const [url, setUrl] = useState(() => (editor.getAttributes("link").href as string | undefined) ?? "https://");
  const [error, setError] = useState("");
  const apply = () => {
    const t = url.trim();
    if (!t) editor.chain().focus().extendMarkRange("link").unsetLink().run();
    else if (!isAllowedLink(t)) return setError(LINK_REFUSED);
    else editor.chain().focus().extendMarkRange("link").setLink({ href: t }).run();
    onClose();
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Insert link">
      <form className="space-y-3" onSubmit={(e) => (e.preventDefault(), apply())}>
        <label className="flex flex-col gap-1 text-sm font-medium">
          Link URL
          <Input autoFocus value={url} onChange={(e) => (setUrl(e.target.value), setError(""))} />
        </label>
        {error ? (
          <p role="alert" className="text-xs text-red-500">
            {error}
          </p>
        ) : null}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button type="submit">Save</Button>
        </div>
      </form>
    </Dialog>
  );
}
