// The bottom panel: Terminal sessions running commands in the sandbox, Tests, Problems, Output
// (every run and its log) and the Debug Console (stdin to a running process). Output arrives from
// the log read and realtime chunks; run starts and ends refresh the runs and the activity.
import { useQueryClient } from "@tanstack/react-query";
import { Plus } from "lucide-react";
import { useEffect, useMemo, useRef, useState, useSyncExternalStore } from "react";
import { useRealtime } from "@/desktop/realtime-provider";
import { Button } from "@/ui/button";
import { keys } from "../api";
import type { Problem } from "../editor/problems";
import { execKeys, isActive, readLogs, useExecMutations, useExecutions, type ExecKind, type Execution } from "../exec-api";
import { OutputStore } from "./output-store";
import { OutputView } from "./OutputView";
import { KIND_FILLS, sessionTitle, statusText, walkHistory } from "./terminal-rules";
import { formatTime } from "@/ui/dates";

const TABS = ["Terminal", "Tests", "Problems", "Output", "Debug Console"] as const;
const FIELD = "min-w-0 rounded border border-border bg-surface px-1.5 py-0.5 text-xs";

interface Props {
  workspaceId: string;
  canEdit: boolean;
  problems: Problem[];
  open: string | null;
  setOpen(t: string | null): void;
  name(id: string): string;
}

function useOutputStore(workspaceId: string) {
  const rt = useRealtime();
  const qc = useQueryClient();
  const store = useMemo(() => new OutputStore((xid, after) => readLogs(workspaceId, xid, after)), [workspaceId]);
  useEffect(() => {
    const conn = rt.connection;
    const mine = (p: { workspaceId?: string }) => !p?.workspaceId || p.workspaceId === workspaceId;
    const offs = [
      conn.onRealtimeEvent("code.execution.output", (p: { workspaceId?: string; executionId?: string; seq?: number; chunk?: string }) => {
        if (mine(p) && typeof p.executionId === "string" && typeof p.seq === "number" && typeof p.chunk === "string")
          store.add(p.executionId, [{ seq: p.seq, chunk: p.chunk }]);
      }),
      ...["code.execution.started", "code.execution.completed"].map((ev) =>
        conn.onRealtimeEvent(ev, (p: { workspaceId?: string; executionId?: string }) => {
          if (!mine(p)) return;
          void qc.invalidateQueries({ queryKey: execKeys.list(workspaceId) });
          void qc.invalidateQueries({ queryKey: keys.activity(workspaceId) });
          if (ev === "code.execution.completed" && typeof p.executionId === "string") store.refresh(p.executionId);
        }),
      ),
    ];
    return () => {
      offs.forEach((off) => off());
      store.dispose();
    };
  }, [rt.connection, qc, store, workspaceId]);
  return store;
}

function RunOutput({ store, xid, label }: { store: OutputStore; xid: string; label: string }) {
  const version = useSyncExternalStore(
    (fn) => store.subscribe(fn),
    () => store.display(xid).version,
  );
  const { display } = store.display(xid);
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const lines = useMemo(() => display.lines(), [display, version]);
  return <OutputView lines={lines} label={label} />;
}

export function BottomPanel({ workspaceId, canEdit, problems, open, setOpen, name }: Props) {
  const runs = useExecutions(workspaceId);
  const store = useOutputStore(workspaceId);
  const all = runs.data ?? [];
  const running = all.some(isActive);
  return (
    <section aria-label="Bottom panel" className="flex shrink-0 flex-col border-t border-border">
      <div role="tablist" className="flex items-center gap-1 overflow-x-auto whitespace-nowrap px-2 text-xs">
        {TABS.map((t) => (
          <button
            key={t}
            role="tab"
            aria-selected={open === t}
            onClick={() => setOpen(open === t ? null : t)}
            className={`px-2 py-1 ${open === t ? "border-b-2 border-primary font-medium" : "text-text-muted"}`}
          >
            {t}
            {t === "Problems" && problems.length ? ` ${problems.length}` : ""}
          </button>
        ))}
        {running && <span className="ml-auto rounded bg-green-600/20 px-1.5 text-green-600">running</span>}
      </div>
      {/* The terminal stays mounted while hidden: its sessions and history live as long as the view. */}
      <div className={open === "Terminal" ? "h-56 min-h-0" : "hidden"}>
        <Terminal workspaceId={workspaceId} canEdit={canEdit} runs={all} store={store} />
      </div>
      {open && open !== "Terminal" && (
        <div className="h-56 min-h-0">
          {open === "Tests" && <Tests runs={all} store={store} name={name} />}
          {open === "Problems" && (
            <ul aria-label="Problems" className="h-full overflow-y-auto px-3 py-1 text-xs">
              {problems.length === 0 ? (
                <li className="text-text-muted">No problems detected in the open file.</li>
              ) : (
                problems.map((p, i) => (
                  <li key={i}>
                    <span className="text-red-500">{p.message}</span>{" "}
                    <span className="text-text-muted">
                      Ln {p.line}, Col {p.column}
                    </span>
                  </li>
                ))
              )}
            </ul>
          )}
          {open === "Output" && (
            <Runs runs={all} store={store} name={name} empty="No executions yet — run a command, test, lint or build from the Terminal tab." />
          )}
          {open === "Debug Console" && <DebugConsole workspaceId={workspaceId} canEdit={canEdit} runs={all} store={store} />}
        </div>
      )}
    </section>
  );
}

interface Session {
  id: string;
  title: string;
}

function Terminal({ workspaceId, canEdit, runs, store }: { workspaceId: string; canEdit: boolean; runs: Execution[]; store: OutputStore }) {
  const [sessions, setSessions] = useState<Session[]>(() => [{ id: crypto.randomUUID(), title: sessionTitle(1) }]);
  const [activeId, setActiveId] = useState(sessions[0]!.id);
  const [kind, setKind] = useState<ExecKind>("terminal");
  const [text, setText] = useState("");
  const [history, setHistory] = useState<string[]>([]);
  const [cursor, setCursor] = useState<number | null>(null);
  const m = useExecMutations(workspaceId);
  // The runs list is newest first: the session's latest run is the first of it.
  const latest = runs.find((x) => x.sessionId === activeId) ?? null;
  const active = latest && isActive(latest) ? latest : null;

  const submit = () => {
    const t = text;
    if (active) {
      store.echo(active.id, `$ ${t}\n`);
      m.input.mutate({ xid: active.id, data: t + "\n" });
      setText("");
      return;
    }
    if (!t.trim()) return;
    setHistory((h) => [...h, t]);
    setCursor(null);
    m.run.mutate({ kind, command: t, sessionId: activeId }, { onSuccess: () => setText("") });
  };
  const placeholder = active ? "send to stdin…" : canEdit ? "type a command — runs in the sandbox" : "read-only";
  return (
    <div className="flex h-full min-h-0">
      <div className="flex w-36 shrink-0 flex-col border-r border-border text-xs">
        {sessions.map((s) => (
          <button
            key={s.id}
            aria-pressed={s.id === activeId}
            onClick={() => setActiveId(s.id)}
            className={`px-2 py-1 text-left ${s.id === activeId ? "bg-surface-elevated font-medium" : "text-text-muted"}`}
          >
            {s.title}
          </button>
        ))}
        <button
          aria-label="New terminal"
          className="flex items-center gap-1 px-2 py-1 text-text-muted hover:text-text"
          onClick={() => {
            const s = { id: crypto.randomUUID(), title: sessionTitle(sessions.length + 1) };
            setSessions([...sessions, s]);
            setActiveId(s.id);
          }}
        >
          <Plus size={12} /> New
        </button>
      </div>
      <div className="flex min-w-0 flex-1 flex-col">
        <div className="min-h-0 flex-1">
          {latest ? (
            <div className="flex h-full flex-col">
              <div className="flex items-center gap-2 border-b border-border px-2 text-xs">
                <span className="font-mono">$ {latest.command}</span>
                <span className="text-text-muted">{statusText(latest)}</span>
                {active && canEdit && (
                  <Button size="sm" variant="ghost" className="ml-auto" onClick={() => m.cancel.mutate(active.id)}>
                    Stop
                  </Button>
                )}
              </div>
              <div className="min-h-0 flex-1">
                <RunOutput store={store} xid={latest.id} label="Terminal output" />
              </div>
            </div>
          ) : (
            <p className="p-3 text-xs text-text-muted">
              Sandboxed shell — commands run in an isolated container on a snapshot of this workspace. Try{" "}
              <button className="font-mono text-primary" onClick={() => setText("ls")}>
                ls
              </button>{" "}
              or{" "}
              <button className="font-mono text-primary" onClick={() => setText("node --version")}>
                node --version
              </button>
              .
            </p>
          )}
        </div>
        <form
          className="flex items-center gap-1 border-t border-border p-1"
          onSubmit={(e) => {
            e.preventDefault();
            submit();
          }}
        >
          <select
            aria-label="Run kind"
            value={kind}
            disabled={!canEdit}
            className={FIELD}
            onChange={(e) => {
              const k = e.target.value as ExecKind;
              setKind(k);
              if (!text.trim() && KIND_FILLS[k]) setText(KIND_FILLS[k]!);
            }}
          >
            <option value="terminal">Run</option>
            <option value="test">Test</option>
            <option value="lint">Lint</option>
            <option value="build">Build</option>
          </select>
          <input
            aria-label="Command"
            value={text}
            disabled={!canEdit}
            placeholder={placeholder}
            className={`${FIELD} flex-1 font-mono`}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== "ArrowUp" && e.key !== "ArrowDown") return;
              e.preventDefault();
              const r = walkHistory(history, cursor, e.key === "ArrowUp" ? -1 : 1);
              setCursor(r.cursor);
              setText(r.text);
            }}
          />
        </form>
      </div>
    </div>
  );
}

function Tests({ runs, store, name }: { runs: Execution[]; store: OutputStore; name(id: string): string }) {
  const tests = runs.filter((x) => x.kind === "test");
  const passed = tests.filter((x) => x.status === "succeeded").length;
  if (!tests.length) return <p className="p-3 text-xs text-text-muted">No test runs yet — pick the Test kind in the Terminal tab.</p>;
  return (
    <div className="flex h-full flex-col">
      <p className="px-3 py-1 text-xs font-medium text-green-600">{passed} passed</p>
      <div className="min-h-0 flex-1">
        <Runs runs={tests} store={store} name={name} empty="" />
      </div>
    </div>
  );
}

function Runs({ runs, store, name, empty }: { runs: Execution[]; store: OutputStore; name(id: string): string; empty: string }) {
  const [shown, setShown] = useState<string | null>(null);
  const run = runs.find((x) => x.id === shown);
  if (run) {
    return (
      <div className="flex h-full flex-col">
        <div className="flex items-center gap-2 px-2 text-xs">
          <button className="text-primary" onClick={() => setShown(null)}>
            ← back to runs
          </button>
          <span className="font-mono">$ {run.command}</span>
          <span className="text-text-muted">{statusText(run)}</span>
        </div>
        <div className="min-h-0 flex-1">
          <RunOutput store={store} xid={run.id} label="Run output" />
        </div>
      </div>
    );
  }
  if (!runs.length) return <p className="p-3 text-xs text-text-muted">{empty}</p>;
  return (
    <ul aria-label="Runs" className="h-full overflow-y-auto text-xs">
      {runs.map((x) => (
        <li key={x.id}>
          <button className="flex w-full items-center gap-2 px-3 py-0.5 text-left hover:bg-surface-elevated" onClick={() => setShown(x.id)}>
            <span className="font-mono">
              <span className="text-text-muted">$</span> {x.command}
            </span>
            <span className={x.status === "succeeded" ? "text-green-600" : isActive(x) ? "text-blue-500" : "text-red-500"}>{statusText(x)}</span>
            <span className="ml-auto text-text-muted">{name(x.startedBy)}</span>
            <span className="text-text-muted">{formatTime(x.createdAt)}</span>
          </button>
        </li>
      ))}
    </ul>
  );
}

function DebugConsole({ workspaceId, canEdit, runs, store }: { workspaceId: string; canEdit: boolean; runs: Execution[]; store: OutputStore }) {
  const newest = runs.slice(0, 20);
  const [chosen, setChosen] = useState<string>("");
  const [text, setText] = useState("");
  const m = useExecMutations(workspaceId);
  // The process picked in the list; else the one shown so far while it runs or nothing newer runs
  // (a finished process keeps its output on screen); else the newest running one.
  const shown = useRef("");
  const previous = newest.find((x) => x.id === shown.current);
  const run = newest.find((x) => x.id === chosen) ?? (previous && (isActive(previous) || !newest.some(isActive)) ? previous : newest.find(isActive)) ?? null;
  useEffect(() => {
    shown.current = run?.id ?? "";
  });
  if (!newest.length)
    return <p className="p-3 text-xs text-text-muted">The debug console attaches to a running execution — start a run from the Terminal tab.</p>;
  const live = !!run && isActive(run);
  return (
    <div className="flex h-full flex-col">
      <div className="flex items-center gap-2 px-2 py-1 text-xs">
        <label className="flex items-center gap-1">
          Process
          <select aria-label="Process" value={run?.id ?? ""} onChange={(e) => setChosen(e.target.value)} className={FIELD}>
            {!run && <option value="">—</option>}
            {newest.map((x) => (
              <option key={x.id} value={x.id}>
                {x.command} ({x.status})
              </option>
            ))}
          </select>
        </label>
        {live && <span className="text-green-600">attached</span>}
      </div>
      <div className="min-h-0 flex-1">{run && <RunOutput store={store} xid={run.id} label="Debug output" />}</div>
      <form
        className="flex gap-1 border-t border-border p-1"
        onSubmit={(e) => {
          e.preventDefault();
          if (!run || !live) return;
          store.echo(run.id, `$ ${text}\n`);
          m.input.mutate({ xid: run.id, data: text + "\n" });
          setText("");
        }}
      >
        <input
          aria-label="Debug input"
          value={text}
          onChange={(e) => setText(e.target.value)}
          disabled={!live || !canEdit}
          placeholder={live ? "send input to the attached process…" : "no running process"}
          className={`${FIELD} flex-1 font-mono`}
        />
        <Button size="sm" type="submit" disabled={!live || !canEdit}>
          Send
        </Button>
      </form>
    </div>
  );
}
