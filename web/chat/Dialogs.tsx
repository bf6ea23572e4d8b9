// "Create channel" and "New direct message".
import { useEffect, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Dialog } from "@/ui/dialog";
import { ActionError, useDialogAction } from "@/ui/dialog-action";
import { Button } from "@/ui/button";
import { displayName } from "@/api/users";
import { useMainStore } from "@/store/main";
import { createChannel, createDirectChannel } from "./api";
import { useMe, useOrgMembers } from "./queries";
import type { Channel } from "./types";

function MemberPicks({ picked, onToggle }: { picked: string[]; onToggle(id: string): void }) {
  const members = useOrgMembers();
  const me = useMe();
  const list = (members.data ?? []).filter((m) => m.userId !== me?.id && m.user);
  if (!members.isPending && list.length === 0) return <div className="text-xs text-text-muted">No organisation members available.</div>;
  return (
    <ul className="max-h-48 overflow-y-auto rounded border border-border">
      {list.map((m) => (
        <li key={m.userId}>
          <label className="flex items-center gap-2 px-2 py-1 text-sm">
            <input type="checkbox" checked={picked.includes(m.userId)} onChange={() => onToggle(m.userId)} />
            {displayName(m.user)}
          </label>
        </li>
      ))}
    </ul>
  );
}

/** The name and visibility of a channel, as created and as edited. */
export function ChannelNameFields(p: { name: string; onName(v: string): void; isPrivate: boolean; onPrivate(v: boolean): void }) {
  return (
    <>
      <label className="block">
        <span className="mb-1 block text-xs font-medium">Channel name</span>
        <input
          aria-label="Channel name"
          value={p.name}
          onChange={(e) => p.onName(e.target.value)}
          className="h-9 w-full rounded-md border border-border bg-background px-2"
        />
      </label>
      <label className="flex items-center gap-2">
        <input type="checkbox" checked={p.isPrivate} onChange={(e) => p.onPrivate(e.target.checked)} /> Private channel
      </label>
    </>
  );
}

function usePicks(open: boolean) {
  const [picked, setPicked] = useState<string[]>([]);
  useEffect(() => {
    if (!open) setPicked([]);
  }, [open]);
  return { picked, toggle: (id: string) => setPicked((p) => (p.includes(id) ? p.filter((x) => x !== id) : [...p, id])) };
}

export function CreateChannelDialog({ open, onOpenChange, onCreated }: { open: boolean; onOpenChange(b: boolean): void; onCreated(c: Channel): void }) {
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId);
  const workspaceId = useMainStore((s) => s.activeWorkspaceId);
  const [name, setName] = useState("");
  const [isPrivate, setPrivate] = useState(false);
  const { busy, error, run } = useDialogAction(open, "Couldn't create the channel.");
  const { picked, toggle } = usePicks(open);
  useEffect(() => {
    if (!open) {
      setName("");
      setPrivate(false);
    }
  }, [open]);
  const submit = () =>
    run(async () => {
      const c = await createChannel({ name: name.trim(), workspaceId, type: isPrivate ? "private" : "public", memberIds: picked });
      await qc.invalidateQueries({ queryKey: ["channels", org ?? "none"] });
      onOpenChange(false);
      onCreated(c);
    });
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="Create channel" description="Create a public or private space for your team.">
      <div className="space-y-3 text-sm">
        <ChannelNameFields name={name} onName={setName} isPrivate={isPrivate} onPrivate={setPrivate} />
        <MemberPicks picked={picked} onToggle={toggle} />
        <ActionError text={error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={!name.trim() || busy} onClick={() => void submit()}>
            Create channel
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function NewDirectMessageDialog({ open, onOpenChange, onCreated }: { open: boolean; onOpenChange(b: boolean): void; onCreated(c: Channel): void }) {
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId);
  const { busy, error, run } = useDialogAction(open, "Couldn't start the conversation.");
  const { picked, toggle } = usePicks(open);
  const submit = () =>
    run(async () => {
      const c = await createDirectChannel(picked);
      await qc.invalidateQueries({ queryKey: ["channels", org ?? "none"] });
      onOpenChange(false);
      onCreated(c);
    });
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title="New direct message" description="Choose one or more organisation members.">
      <div className="space-y-3 text-sm">
        <MemberPicks picked={picked} onToggle={toggle} />
        <ActionError text={error} />
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => onOpenChange(false)}>
            Cancel
          </Button>
          <Button disabled={picked.length === 0 || busy} onClick={() => void submit()}>
            Start
          </Button>
        </div>
      </div>
    </Dialog>
  );
}
