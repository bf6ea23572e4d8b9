// Who may see and change a board: its visibility and the collaborators with their roles.
import { useState } from "react";
import { Button } from "@/ui/button";
import { Dialog } from "@/ui/dialog";
import { useBoardMutations, type BoardDetail } from "./api";
import { useMentionable } from "./comments-api";
import { canEdit } from "./store/board-store";
import { useBoard } from "./store/instance";

const ROLE_NAMES: Record<string, string> = { owner: "Owner", editor: "Editor", commenter: "Commenter", viewer: "Viewer" };

export function ShareDialog({ canvasId, board, onClose }: { canvasId: string; board: BoardDetail | null; onClose(): void }) {
  const members = useMentionable();
  const collaborators = useBoard((s) => s.collaborators);
  const role = useBoard((s) => s.role);
  const m = useBoardMutations();
  const [visibility, setVisibility] = useState(board?.visibility ?? "team");
  const [userId, setUserId] = useState("");
  const [newRole, setNewRole] = useState("editor");
  // Viewers and commenters see who has access but change nothing (the service refuses it too).
  const editable = canEdit(role);
  const nameOf = (id: string) => members.find((x) => x.userId === id)?.name ?? id;
  const choosable = members.filter((x) => !collaborators.some((c) => c.userId === x.userId));
  return (
    <Dialog open onOpenChange={(o) => !o && onClose()} title="Share whiteboard">
      <div className="flex flex-col gap-3 text-sm">
        <label className="flex flex-col gap-1">
          Visibility
          <select
            value={visibility}
            disabled={!editable}
            className="rounded border border-border bg-surface p-1"
            onChange={(e) => {
              const v = e.target.value as BoardDetail["visibility"];
              const was = visibility;
              setVisibility(v);
              m.update.mutate({ id: canvasId, patch: { visibility: v } }, { onError: () => setVisibility(was) });
            }}
          >
            <option value="private">Private — collaborators only</option>
            <option value="team">Team — organisation members</option>
            <option value="organisation">Organisation — everyone</option>
          </select>
        </label>
        {editable && (
          <div className="flex gap-1">
            <select
              aria-label="Person"
              value={userId}
              onChange={(e) => setUserId(e.target.value)}
              className="min-w-0 flex-1 rounded border border-border bg-surface p-1"
            >
              <option value="">Choose someone…</option>
              {choosable.map((x) => (
                <option key={x.userId} value={x.userId}>
                  {x.name}
                </option>
              ))}
            </select>
            <select aria-label="Role" value={newRole} onChange={(e) => setNewRole(e.target.value)} className="rounded border border-border bg-surface p-1">
              <option value="editor">Editor</option>
              <option value="commenter">Commenter</option>
              <option value="viewer">Viewer</option>
            </select>
            <Button
              size="sm"
              disabled={!userId}
              onClick={() => m.addCollaborator.mutate({ id: canvasId, userId, role: newRole }, { onSuccess: () => setUserId("") })}
            >
              Add collaborator
            </Button>
          </div>
        )}
        <ul aria-label="Collaborators" className="flex flex-col gap-1">
          {collaborators.map((c) => (
            <li key={c.id} className="flex justify-between rounded bg-surface-elevated px-2 py-1">
              <span>{nameOf(c.userId)}</span>
              <span className="text-text-muted">{ROLE_NAMES[c.role] ?? c.role}</span>
            </li>
          ))}
        </ul>
        <div className="flex justify-end">
          <Button onClick={onClose}>Done</Button>
        </div>
      </div>
    </Dialog>
  );
}
