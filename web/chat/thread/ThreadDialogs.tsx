// The thread panel's dialogs: people to add, a channel made from the thread, and the thread as a task.
import { useEffect, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Dialog } from "@/ui/dialog";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Button } from "@/ui/button";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { toast } from "@/store/toasts";
import { createChannel, createTask, getProjects } from "../api";
import { ChannelNameFields } from "../Dialogs";
import type { Channel } from "../types";

interface Person {
  id: string;
  name: string;
  /** "Owner" or "In thread": shown beside the name, not pickable. */
  note?: string;
}

function PeopleList({ people, picked, onToggle }: { people: Person[]; picked: string[]; onToggle(id: string): void }) {
  return (
    <ul className="max-h-56 overflow-y-auto rounded border border-border" data-testid="thread-people">
      {people.map((p) => (
        <li key={p.id}>
          <label className="flex items-center gap-2 px-2 py-1 text-sm">
            <input type="checkbox" checked={!!p.note || picked.includes(p.id)} disabled={!!p.note} onChange={() => onToggle(p.id)} />
            <span className="flex-1">{p.name}</span>
            {p.note && <span className="text-xs text-text-muted">{p.note}</span>}
          </label>
        </li>
      ))}
    </ul>
  );
}

function usePicked(open: boolean, initial: string[] = []) {
  const [picked, setPicked] = useState<string[]>(initial);
  useEffect(() => {
    if (open) setPicked(initial);
  }, [open]); // eslint-disable-line react-hooks/exhaustive-deps
  return { picked, toggle: (id: string) => setPicked((p) => (p.includes(id) ? p.filter((x) => x !== id) : [...p, id])) };
}

export function AddPeopleDialog(p: { open: boolean; onClose(): void; people: Person[]; onAdd(ids: string[]): Promise<void> }) {
  const { picked, toggle } = usePicked(p.open);
  const { busy, error, run } = useDialogAction(p.open, "Couldn't update participants.");
  const add = () =>
    run(async () => {
      await p.onAdd(picked);
      p.onClose();
    });
  return (
    <Dialog
      open={p.open}
      onOpenChange={(o) => !o && p.onClose()}
      title="Add people to thread"
      description="Participants follow the thread and get notified about replies."
    >
      <div className="space-y-3 text-sm">
        <PeopleList people={p.people} picked={picked} onToggle={toggle} />
        <ActionError text={error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={p.onClose}>
            Cancel
          </Button>
          <Button disabled={picked.length === 0 || busy} onClick={() => void add()}>
            Add
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function ChannelFromThreadDialog(p: {
  open: boolean;
  onClose(): void;
  suggested: string;
  people: Person[];
  preselected: string[];
  myId: string | null;
}) {
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId);
  const workspaceId = useMainStore((s) => s.activeWorkspaceId);
  const setActiveView = useMainStore((s) => s.setActiveView);
  const [name, setName] = useState(p.suggested);
  const [isPrivate, setPrivate] = useState(false);
  const { picked, toggle } = usePicked(p.open, p.preselected);
  const { busy, error, run } = useDialogAction(p.open, "Couldn't create the channel.");
  useEffect(() => {
    if (!p.open) return;
    setName(p.suggested);
  }, [p.open]); // eslint-disable-line react-hooks/exhaustive-deps
  const create = () =>
    run(async () => {
      const memberIds = [...new Set([...(p.myId ? [p.myId] : []), ...picked])];
      const ch: Channel = await createChannel({ name: name.trim(), workspaceId, type: isPrivate ? "private" : "public", memberIds });
      await qc.invalidateQueries({ queryKey: queryKeys.channels(org) });
      toast.success("Channel #" + ch.name + " created");
      p.onClose();
      setActiveView("channel", { channelId: ch.id });
    });
  return (
    <Dialog
      open={p.open}
      onOpenChange={(o) => !o && p.onClose()}
      title="Create channel from thread"
      description="Start a new channel with the thread's participants."
    >
      <div className="space-y-3 text-sm">
        <ChannelNameFields name={name} onName={setName} isPrivate={isPrivate} onPrivate={setPrivate} />
        <PeopleList people={p.people.filter((x) => x.id !== p.myId).map((x) => ({ id: x.id, name: x.name }))} picked={picked} onToggle={toggle} />
        <ActionError text={error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={p.onClose}>
            Cancel
          </Button>
          <Button disabled={!name.trim() || busy} onClick={() => void create()}>
            Create channel
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function ThreadTaskDialog(p: { open: boolean; onClose(): void; task: { title: string; description: string } }) {
  const { busy, error, run } = useDialogAction(p.open, "Couldn't create the task.");
  const convert = () =>
    run(async () => {
      const project = (await getProjects())[0];
      if (!project) throw new Error("No project to add the task to.");
      await createTask({ projectId: project.id, title: p.task.title, description: p.task.description });
      toast.success("Task created in " + (project.name || "project"));
      p.onClose();
    });
  return (
    <Dialog
      open={p.open}
      onOpenChange={(o) => !o && p.onClose()}
      title="Convert thread to task"
      description="A task will be created from the parent message of this thread."
    >
      <div className="space-y-3 text-sm">
        <div className="rounded border border-border bg-surface-elevated px-2 py-1 font-medium" data-testid="thread-task-title">
          {p.task.title}
        </div>
        <ActionError text={error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={p.onClose}>
            Cancel
          </Button>
          <Button disabled={busy} onClick={() => void convert()}>
            Convert to task
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export type { Person };
