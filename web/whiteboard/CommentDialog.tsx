// A new comment pinned to an object or a board point.
import { useState } from "react";
import type { Point } from "./geometry/types";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { mentionsIn } from "./mentions";
import { postComment, useMentionable } from "./comments-api";
import { MentionBox } from "./MentionBox";
import { boardStore } from "./store/instance";

export function CommentDialog({ canvasId, draft, onClose }: { canvasId: string; draft: { at: Point; objectId: string | null }; onClose(): void }) {
  const [body, setBody] = useState("");
  const members = useMentionable();
  const submit = async () => {
    if (!body.trim()) return;
    const pin = draft.objectId ? { objectId: draft.objectId } : { x: draft.at.x, y: draft.at.y };
    const c = await postComment(canvasId, { body, mentions: mentionsIn(body, members), ...pin });
    if (c) {
      boardStore.getState().set({ rightPanelOpen: true, rightPanelTab: "comments" });
      onClose();
    }
  };
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="New comment">
      <MentionBox label="Comment text" placeholder="Write a comment…" value={body} onChange={setBody} />
      <div className="mt-3 flex justify-end gap-2">
        <Button variant="ghost" onClick={onClose}>
          Cancel
        </Button>
        <Button onClick={() => void submit()} disabled={!body.trim()}>
          Comment
        </Button>
      </div>
    </Dialog>
  );
}
