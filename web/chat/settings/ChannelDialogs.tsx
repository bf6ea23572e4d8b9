// "Channel settings" (name, visibility, members, delete) and the members dialog (groups, search,
// "Add Participants").
import { useEffect, useMemo, useState } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Dialog } from "@/ui/dialog";
import { Button } from "@/ui/button";
import { displayName } from "@/api/users";
import { friendlyAuthMessage } from "@/api/errors";
import { useMainStore } from "@/store/main";
import { addChannelMembers, deleteChannel, replaceChannelMembers, updateChannel } from "../api";
import { useOrgMembers } from "../queries";
import { ChannelNameFields } from "../Dialogs";
import type { Channel } from "../types";
import { creatorOf, isExternalRole, memberOrder, toggleTicked } from "./rules";

function useInvalidateChannels() {
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId);
  return () => qc.invalidateQueries({ queryKey: ["channels", org ?? "none"] });
}

export function ChannelSettingsDialog({ channel, open, onClose, mayDelete }: { channel: Channel; open: boolean; onClose(): void; mayDelete: boolean }) {
  const members = useOrgMembers().data ?? [];
  const invalidate = useInvalidateChannels();
  const setActiveView = useMainStore((s) => s.setActiveView);
  const creator = creatorOf(channel);
  const [name, setName] = useState(channel.name);
  const [isPrivate, setPrivate] = useState(channel.type === "private");
  const [ticked, setTicked] = useState<string[]>([]);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (!open) return;
    setName(channel.name);
    setPrivate(channel.type === "private");
    setTicked(channel.members.map((m) => m.userId));
    setError("");
  }, [open]); // eslint-disable-line react-hooks/exhaustive-deps

  const save = async () => {
    setBusy(true);
    setError("");
    try {
      await updateChannel(channel.id, { name: name.trim(), type: isPrivate ? "private" : "public" });
      await replaceChannelMembers(channel.id, toggleTicked(ticked, creator, creator));
      await invalidate();
      onClose();
    } catch (e) {
      setError(friendlyAuthMessage(e, "Couldn't update the channel."));
    } finally {
      setBusy(false);
    }
  };
  const remove = async () => {
    setBusy(true);
    setError("");
    try {
      await deleteChannel(channel.id);
      onClose();
      setActiveView("home");
      await invalidate();
    } catch (e) {
      setError(friendlyAuthMessage(e, "Couldn't delete the channel."));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title="Channel settings"
      description="Rename the channel, change its visibility, or permanently remove it."
    >
      <div className="space-y-3 text-sm">
        <ChannelNameFields name={name} onName={setName} isPrivate={isPrivate} onPrivate={setPrivate} />
        <ul className="max-h-48 overflow-y-auto rounded border border-border" aria-label="Members">
          {members
            .filter((m) => m.user)
            .map((m) => (
              <li key={m.userId}>
                <label className="flex items-center gap-2 px-2 py-1">
                  <input
                    type="checkbox"
                    aria-label={displayName(m.user)}
                    checked={ticked.includes(m.userId) || m.userId === creator}
                    disabled={m.userId === creator}
                    onChange={() => setTicked((t) => toggleTicked(t, m.userId, creator))}
                  />
                  {displayName(m.user)}
                  {isExternalRole(m.role?.name) && <span className="rounded bg-surface-elevated px-1 text-[11px] text-text-secondary">External</span>}
                </label>
              </li>
            ))}
        </ul>
        {error && (
          <div role="alert" className="text-xs text-error-text">
            {error}
          </div>
        )}
        <div className="flex items-center gap-2">
          {mayDelete && (
            <Button variant="secondary" disabled={busy} onClick={() => void remove()}>
              Delete channel
            </Button>
          )}
          <span className="flex-1" />
          <Button variant="secondary" onClick={onClose}>
            Cancel
          </Button>
          <Button disabled={!name.trim() || busy} onClick={() => void save()}>
            Save
          </Button>
        </div>
      </div>
    </Dialog>
  );
}

export function ChannelMembersDialog({
  channel,
  open,
  onClose,
  myId,
  canAdd,
}: {
  channel: Channel;
  open: boolean;
  onClose(): void;
  myId: string | null;
  canAdd: boolean;
}) {
  const orgData = useOrgMembers().data;
  const org = useMemo(() => orgData ?? [], [orgData]);
  const invalidate = useInvalidateChannels();
  const [search, setSearch] = useState("");
  const [adding, setAdding] = useState(false);
  const [picked, setPicked] = useState<string[]>([]);
  const [error, setError] = useState("");
  useEffect(() => {
    if (open) return;
    setSearch("");
    setAdding(false);
    setPicked([]);
    setError("");
  }, [open]);
  const byId = useMemo(() => new Map(org.map((m) => [m.userId, m])), [org]);
  const nameOf = (id: string) => displayName(byId.get(id)?.user, "Unknown");
  const matches = (id: string) => {
    const q = search.trim().toLowerCase();
    return !q || nameOf(id).toLowerCase().includes(q) || (byId.get(id)?.user?.email ?? "").toLowerCase().includes(q);
  };
  const creator = creatorOf(channel);
  const inChannel = new Set(channel.members.map((m) => m.userId));
  const others = memberOrder(
    channel.members.map((m) => m.userId).filter((id) => id !== creator),
    myId,
    nameOf,
  ).filter(matches);
  const outside = org.filter((m) => m.user && !inChannel.has(m.userId));
  const outsideShown = outside.filter((m) => matches(m.userId));

  const add = async () => {
    setError("");
    try {
      await addChannelMembers(channel.id, picked);
      await invalidate();
      setAdding(false);
      setPicked([]);
    } catch (e) {
      setError(friendlyAuthMessage(e, "Couldn't add participants."));
    }
  };
  const row = (id: string) => (
    <li key={id} className="px-2 py-1" data-testid="channel-member">
      {id === myId ? nameOf(id) + " (you)" : nameOf(id)}
    </li>
  );
  return (
    <Dialog
      open={open}
      onOpenChange={(o) => !o && onClose()}
      title="Channel members"
      description={"Members of " + channel.name + " — search the list or add participants."}
    >
      <div className="space-y-3 text-sm">
        <input
          aria-label="Search by name or email address"
          placeholder="Search by name or email address"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
          className="h-9 w-full rounded-md border border-border bg-background px-2"
        />
        {adding ? (
          <>
            {outside.length === 0 ? (
              <div className="text-xs text-text-muted">Every organisation member is already in this channel.</div>
            ) : outsideShown.length === 0 ? (
              <div className="text-xs text-text-muted">No matches outside this channel.</div>
            ) : (
              <ul className="max-h-56 overflow-y-auto rounded border border-border">
                {outsideShown.map((m) => (
                  <li key={m.userId}>
                    <label className="flex items-center gap-2 px-2 py-1">
                      <input
                        type="checkbox"
                        checked={picked.includes(m.userId)}
                        onChange={() => setPicked((p) => (p.includes(m.userId) ? p.filter((x) => x !== m.userId) : [...p, m.userId]))}
                      />
                      {displayName(m.user)}
                    </label>
                  </li>
                ))}
              </ul>
            )}
            <div className="flex justify-end gap-2">
              <Button variant="secondary" onClick={() => setAdding(false)}>
                Back
              </Button>
              <Button disabled={picked.length === 0} onClick={() => void add()}>
                Add
              </Button>
            </div>
          </>
        ) : (
          <>
            <div>
              <div className="text-xs font-semibold text-text-muted">Owner</div>
              <ul>{matches(creator) && inChannel.has(creator) ? row(creator) : null}</ul>
            </div>
            <div>
              <div className="text-xs font-semibold text-text-muted">Members</div>
              <ul className="max-h-56 overflow-y-auto">{others.map(row)}</ul>
              {others.length === 0 && !matches(creator) && <div className="text-xs text-text-muted">No members found.</div>}
            </div>
            {canAdd && (
              <div className="flex justify-end">
                <Button onClick={() => setAdding(true)}>Add Participants</Button>
              </div>
            )}
          </>
        )}
        {error && (
          <div role="alert" className="text-xs text-error-text">
            {error}
          </div>
        )}
      </div>
    </Dialog>
  );
}
