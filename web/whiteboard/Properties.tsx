// The Properties panel: one object's colours, text size, opacity, routing, lock and box (each edit
// undoable as "style"); the count of a multiple selection; or the board's own record.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { apiRequest } from "@/api/client";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { useBoardMutations, type BoardDetail } from "./api";
import { isConnector, isLine, type BoardObject } from "./geometry/types";
import { propertyPatch, propertyValue, type NumberKey } from "./properties";
import { FILLS, LINE_COLORS, TEXT_COLORS } from "./render/palettes";
import type { Partial1 } from "./store/batch";
import { canEdit } from "./store/board-store";
import { boardStore, useBoard } from "./store/instance";
import { formatDate } from "@/ui/dates";

const apply = (u: Partial1) => boardStore.getState().applyBatch({ update: [u] }, "style");
const field = "w-full rounded border border-border bg-surface px-1 py-0.5";

/** A number that is sent when the field is left or Enter is pressed, not at every keystroke. */
function NumberField({ o, k, label, disabled }: { o: BoardObject; k: NumberKey; label: string; disabled: boolean }) {
  const shown = String(propertyValue(o, k));
  const [draft, setDraft] = useState(shown);
  useEffect(() => setDraft(shown), [shown]);
  const commit = () => {
    const u = propertyPatch(o, k, draft);
    if (u) apply(u);
    else setDraft(shown);
  };
  return (
    <label className="flex items-center gap-1">
      {label}
      <input
        type="number"
        aria-label={label}
        disabled={disabled}
        value={draft}
        className="w-16 rounded border border-border px-1"
        onChange={(e) => setDraft(e.target.value)}
        onBlur={commit}
        onKeyDown={(e) => e.key === "Enter" && (e.target as HTMLInputElement).blur()}
      />
    </label>
  );
}

function Swatches({ label, colors, current, disabled, on }: { label: string; colors: string[]; current: unknown; disabled: boolean; on(c: string): void }) {
  return (
    <div role="group" aria-label={label} className="col-span-2">
      <p className="text-xs text-text-muted">{label}</p>
      <div className="flex flex-wrap gap-1">
        {colors.map((c) => (
          <button
            key={c}
            aria-label={`${label} ${c}`}
            aria-pressed={current === c}
            disabled={disabled}
            onClick={() => on(c)}
            className={`h-5 w-5 rounded border ${current === c ? "border-primary ring-1 ring-primary" : "border-border"}`}
            style={{ background: c }}
          />
        ))}
      </div>
    </div>
  );
}

function ObjectProperties({ o, edit }: { o: BoardObject; edit: boolean }) {
  const st = o.style ?? {};
  const setStyle = (patch: Record<string, unknown>) => apply({ id: o.id, style: { ...st, ...patch } });
  const line = isLine(o);
  return (
    <div className="grid grid-cols-2 gap-2">
      {!line && <Swatches label="Fill" colors={FILLS} current={st.fill} disabled={!edit} on={(c) => setStyle({ fill: c })} />}
      <Swatches label="Stroke" colors={line ? LINE_COLORS : FILLS} current={st.stroke} disabled={!edit} on={(c) => setStyle({ stroke: c })} />
      <Swatches label="Text color" colors={TEXT_COLORS} current={st.color} disabled={!edit} on={(c) => setStyle({ color: c })} />
      <NumberField o={o} k="fontSize" label="Font size" disabled={!edit} />
      <NumberField o={o} k="opacity" label="Opacity" disabled={!edit} />
      {isConnector(o) && (
        <label className="col-span-2 flex items-center gap-1">
          Routing
          <select
            aria-label="Routing"
            disabled={!edit}
            value={st.routing ?? "straight"}
            className={field}
            onChange={(e) => setStyle({ routing: e.target.value })}
          >
            <option value="straight">Straight</option>
            <option value="elbow">Elbow</option>
            <option value="curved">Curved</option>
          </select>
        </label>
      )}
      <label className="flex items-center gap-1">
        <input type="checkbox" disabled={!edit} checked={!!o.locked} onChange={(e) => apply({ id: o.id, locked: e.target.checked })} />
        Locked
      </label>
      <label className="flex items-center gap-1">
        <input type="checkbox" disabled={!edit} checked={!!o.hidden} onChange={(e) => apply({ id: o.id, hidden: e.target.checked })} />
        Hidden
      </label>
      <NumberField o={o} k="x" label="X" disabled={!edit} />
      <NumberField o={o} k="y" label="Y" disabled={!edit} />
      <NumberField o={o} k="width" label="W" disabled={!edit} />
      <NumberField o={o} k="height" label="H" disabled={!edit} />
      <NumberField o={o} k="zIndex" label="z" disabled={!edit} />
      <NumberField o={o} k="rotation" label="rot" disabled={!edit} />
    </div>
  );
}

function BoardProperties({ canvasId, board, edit }: { canvasId: string; board: BoardDetail | null; edit: boolean }) {
  const org = useMainStore((s) => s.organisationId);
  const role = useBoard((s) => s.role);
  const count = useBoard((s) => s.objects.size);
  const m = useBoardMutations();
  const projects = useQuery({
    queryKey: queryKeys.projects(org),
    queryFn: () => apiRequest<Array<{ id: string; name: string }>>("/projects"),
    staleTime: 60_000,
    enabled: edit,
  });
  const meetings = useQuery({
    queryKey: queryKeys.meetings(org),
    queryFn: () => apiRequest<Array<{ id: string; title: string }>>("/meetings"),
    staleTime: 60_000,
    enabled: edit,
  });
  const [name, setName] = useState(board?.name ?? "");
  const [description, setDescription] = useState(board?.description ?? "");
  useEffect(() => {
    setName(board?.name ?? "");
    setDescription(board?.description ?? "");
  }, [board?.name, board?.description]);
  const patch = (p: Record<string, unknown>) => m.update.mutate({ id: canvasId, patch: p });
  const project = projects.data?.find((p) => p.id === board?.projectId);
  const meeting = meetings.data?.find((x) => x.id === board?.meetingId);
  return (
    <div className="flex flex-col gap-2">
      <h3 className="font-semibold">Whiteboard properties</h3>
      <label className="flex flex-col gap-0.5">
        Name
        <input
          aria-label="Name"
          disabled={!edit}
          value={name}
          className={field}
          onChange={(e) => setName(e.target.value)}
          onBlur={() => (name.trim() && name.trim() !== board?.name ? patch({ name: name.trim() }) : setName(board?.name ?? ""))}
          onKeyDown={(e) => e.key === "Enter" && (e.target as HTMLInputElement).blur()}
        />
      </label>
      <label className="flex flex-col gap-0.5">
        Description
        <textarea
          aria-label="Description"
          disabled={!edit}
          value={description}
          rows={2}
          className={field}
          onChange={(e) => setDescription(e.target.value)}
          onBlur={() => description !== (board?.description ?? "") && patch({ description })}
        />
      </label>
      <label className="flex flex-col gap-0.5">
        Visibility
        <select
          aria-label="Visibility"
          disabled={!edit}
          value={board?.visibility ?? "team"}
          className={field}
          onChange={(e) => patch({ visibility: e.target.value })}
        >
          <option value="private">Private</option>
          <option value="team">Team</option>
          <option value="organisation">Organisation</option>
        </select>
      </label>
      {edit ? (
        <>
          <label className="flex flex-col gap-0.5">
            Linked project
            <select aria-label="Linked project" value={board?.projectId ?? ""} className={field} onChange={(e) => patch({ projectId: e.target.value || null })}>
              <option value="">None</option>
              {projects.data?.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </select>
          </label>
          <label className="flex flex-col gap-0.5">
            Linked meeting
            <select aria-label="Linked meeting" value={board?.meetingId ?? ""} className={field} onChange={(e) => patch({ meetingId: e.target.value || null })}>
              <option value="">None</option>
              {meetings.data?.map((x) => (
                <option key={x.id} value={x.id}>
                  {x.title}
                </option>
              ))}
            </select>
          </label>
        </>
      ) : (
        <dl className="grid grid-cols-2 gap-1">
          <dt>Linked project</dt>
          <dd>{project?.name ?? (board?.projectId ? "Linked" : "None")}</dd>
          <dt>Linked meeting</dt>
          <dd>{meeting?.title ?? (board?.meetingId ? "Linked" : "None")}</dd>
        </dl>
      )}
      <dl className="grid grid-cols-2 gap-1">
        <dt>Role</dt>
        <dd className="capitalize">{role}</dd>
        <dt>Objects</dt>
        <dd>{count}</dd>
        <dt>Created</dt>
        <dd>{board?.createdAt ? formatDate(board.createdAt) : ""}</dd>
      </dl>
    </div>
  );
}

export function Properties({ canvasId, board }: { canvasId: string; board: BoardDetail | null }) {
  const selection = useBoard((s) => s.selection);
  const objects = useBoard((s) => s.objects);
  const role = useBoard((s) => s.role);
  if (selection.length > 1) return <p>{selection.length} objects selected</p>;
  const o = selection.length === 1 ? objects.get(selection[0]!) : undefined;
  return o ? <ObjectProperties key={o.id} o={o} edit={canEdit(role)} /> : <BoardProperties canvasId={canvasId} board={board} edit={canEdit(role)} />;
}
