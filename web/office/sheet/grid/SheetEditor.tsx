// The spreadsheet editor: toolbar, name box and formula bar, the grid, panels and sheet tabs,
// all driven by the collaboration session's shared document.
import { useEffect, useRef, useState, useSyncExternalStore, type KeyboardEvent } from "react";
import {
  AlignCenter,
  AlignLeft,
  AlignRight,
  ArrowDownAZ,
  Bold,
  ChartColumn,
  ClipboardPaste,
  Download,
  Eraser,
  Filter,
  Italic,
  Redo2,
  Search,
  ShieldCheck,
  Snowflake,
  Sparkles,
  TableCellsMerge,
  Undo2,
  Upload,
  Palette,
} from "lucide-react";
import { aiAllowed, type AiFeature } from "@/api/permissions";
import { useHasPermission, useMemberContext } from "@/shell/member-context";
import { toast } from "@/store/toasts";
import { cellName, inArea, normArea } from "../formula/refs";
import type { InternalCopy, PasteMode } from "../edit/clipboard";
import { listOptions } from "../edit/validation";
import { parseNameBox, rangeLabel } from "../edit/names";
import { NUMBER_FORMATS } from "../format/number-format";
import type { Workbook } from "../model/workbook";
import { AiPanel } from "./AiPanel";
import {
  clearSelected,
  commitText,
  copySelection,
  fillFrom,
  insertChart,
  isMergedActive,
  mergeSelected,
  pasteAt,
  sortByActiveColumn,
  styleSelected,
  toggleCheck,
  toggleFreeze,
} from "./commands";
import { SheetController, type SheetEditorSession } from "./controller";
import { FindPanel } from "./FindPanel";
import { Grid, type GridApi, type RemoteSelection } from "./Grid";
import { CfPanel, ValidationPanel } from "./RulesPanels";
import { collapse, extendTo, moveBy, selectArea, selectCell, toggleCell, type Selection } from "./selection";
import { SheetTabs } from "./SheetTabs";

export interface SheetConversions {
  /** Answers, after a whole-workbook import, the sheet whose A1 becomes active. */
  importFile(file: File, book: Workbook, activeSheet: string): Promise<{ toA1Of: string } | undefined>;
  exportAs(format: "xlsx" | "ods" | "csv", book: Workbook): Promise<void>;
}

export interface SheetEditorProps {
  session: SheetEditorSession;
  readOnly?: boolean;
  /** AI assistance is offered; by default when the user's right and the organisation's policy allow it. */
  ai?: boolean;
  /** File import and export, supplied by the conversions module. */
  conversions?: SheetConversions;
}

const SUGGESTED = [
  "SUM",
  "AVERAGE",
  "MIN",
  "MAX",
  "COUNT",
  "COUNTA",
  "COUNTIF",
  "SUMIF",
  "IF",
  "AND",
  "OR",
  "NOT",
  "ROUND",
  "ABS",
  "SQRT",
  "POWER",
  "MOD",
  "MEDIAN",
];

// The office editors' policy switch (the feature list grows with the office documents).
const WORKSPACE_AI = "workspaceAi" as AiFeature;

type Panel = "find" | "validation" | "cf" | "ai" | "paste" | "export" | "filter" | null;

function useSessionStatus(session: SheetEditorSession): string | undefined {
  const [, force] = useState(0);
  useEffect(() => session.onChange?.(() => force((n) => n + 1)), [session]);
  return session.status?.();
}

export function SheetEditor(props: SheetEditorProps) {
  // AI assistance needs the right and the organisation's policy allowing workspace AI.
  const member = useMemberContext()?.member;
  const aiRight = useHasPermission("office.ai.use") && aiAllowed(member, WORKSPACE_AI);
  // One controller per session, made and disposed by the same effect.
  const [ctrl, setCtrl] = useState<SheetController | null>(null);
  useEffect(() => {
    const c = new SheetController(props.session);
    setCtrl(c);
    return () => c.dispose();
  }, [props.session]);
  return ctrl && ctrl.session === props.session ? <EditorBody {...props} ai={props.ai ?? aiRight} ctrl={ctrl} /> : null;
}

function EditorBody({ session, readOnly = false, ai = false, conversions, ctrl }: SheetEditorProps & { ctrl: SheetController }) {
  const version = useSyncExternalStore(ctrl.subscribe, ctrl.getVersion);
  const canWrite = !readOnly;
  const status = useSessionStatus(session);
  const [sel, setSel] = useState<Selection>(() => selectCell(0, 0));
  const [editing, setEditing] = useState<{ r: number; c: number; text: string } | null>(null);
  const editRef = useRef(editing);
  editRef.current = editing;
  const [barText, setBarText] = useState<string | null>(null);
  const [nameText, setNameText] = useState<string | null>(null);
  const [panel, setPanel] = useState<Panel>(null);
  const [remote, setRemote] = useState<RemoteSelection[]>([]);
  const copyRef = useRef<InternalCopy | null>(null);
  const pasteMode = useRef<PasteMode>("all");
  const gridApi = useRef<GridApi | null>(null);
  const fileInput = useRef<HTMLInputElement>(null);
  const sheet = ctrl.active;
  const sheets = ctrl.book.sheets();

  // This user's selection for the others, and theirs as frames.
  const aw = session.awareness;
  useEffect(() => {
    aw?.setLocalStateField("selection", { r: sel.active.r, c: sel.active.c, sheet });
  }, [aw, sel.active.r, sel.active.c, sheet]);
  useEffect(() => {
    if (!aw) return;
    const read = () => {
      const out: RemoteSelection[] = [];
      aw.getStates().forEach((state, id) => {
        const s = state.selection as { r?: number; c?: number; sheet?: string } | undefined;
        if (id === aw.clientID || !s || s.sheet !== ctrl.active || typeof s.r !== "number" || typeof s.c !== "number") return;
        const user = (state.user ?? {}) as { name?: string; color?: string };
        out.push({ id, r: s.r, c: s.c, name: user.name || "User", color: user.color || "#888" });
      });
      setRemote(out);
    };
    read();
    aw.on("change", read);
    return () => aw.off("change", read);
  }, [aw, ctrl, sheet]);

  const activeCell = ctrl.book.cell(sheet, sel.active.r, sel.active.c);
  const activeRaw = activeCell?.v ?? "";
  const activeStyle = activeCell?.s ?? {};
  const rule = ctrl.validations().find((v) => inArea(v, sel.active.r, sel.active.c));

  const go = (next: Selection) => {
    setSel(next);
    setBarText(null);
    gridApi.current?.scrollToCell(next.active.r, next.active.c);
  };

  const startEdit = (text?: string) => {
    if (!canWrite) return;
    setEditing({ r: sel.active.r, c: sel.active.c, text: text ?? activeRaw });
  };

  const commit = (move?: [number, number]) => {
    const ed = editRef.current;
    if (!ed) return;
    editRef.current = null;
    setEditing(null);
    const refusal = commitText(ctrl, ed.r, ed.c, ed.text);
    if (refusal) toast.error(refusal);
    if (move) go(moveBy(selectCell(ed.r, ed.c), move[0], move[1], false));
    gridApi.current?.focus();
  };

  const cancel = () => {
    editRef.current = null;
    setEditing(null);
    gridApi.current?.focus();
  };

  const undo = () => ctrl.book.undo.undo();
  const redo = () => ctrl.book.undo.redo();

  const onGridKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (editing || e.target !== e.currentTarget) return;
    const mod = e.ctrlKey || e.metaKey;
    const key = e.key.toLowerCase();
    const done = () => e.preventDefault();
    if (mod && key === "z") {
      done();
      if (canWrite) (e.shiftKey ? redo : undo)();
      return;
    }
    if (mod && key === "y") {
      done();
      if (canWrite) redo();
      return;
    }
    if (mod && key === "f") {
      done();
      setPanel("find");
      return;
    }
    if (mod && key === "v") {
      const mode: PasteMode = e.shiftKey && e.altKey ? "transpose" : e.shiftKey ? "values" : e.altKey ? "formats" : "all";
      if (e.altKey) {
        // The browser sends no paste event for these keys: read the clipboard as the menu does.
        done();
        if (canWrite) void pasteSpecial(mode);
        return;
      }
      // The paste event that follows carries the text; the keys choose the mode.
      pasteMode.current = mode;
      return;
    }
    if (mod) return;
    const moves: Record<string, [number, number]> = { ArrowUp: [-1, 0], ArrowDown: [1, 0], ArrowLeft: [0, -1], ArrowRight: [0, 1] };
    if (moves[e.key]) {
      done();
      go(moveBy(sel, moves[e.key][0], moves[e.key][1], e.shiftKey));
      return;
    }
    switch (e.key) {
      case "Tab":
        done();
        go(moveBy(sel, 0, e.shiftKey ? -1 : 1, false));
        return;
      case "Enter":
        done();
        if (canWrite) startEdit();
        else go(moveBy(sel, e.shiftKey ? -1 : 1, 0, false));
        return;
      case "Delete":
      case "Backspace":
        done();
        if (canWrite) clearSelected(ctrl, sel);
        return;
      case "Escape":
        done();
        setSel(collapse(sel));
        return;
    }
    if (e.key.length === 1 && !e.altKey && canWrite) {
      done();
      startEdit(e.key);
    }
  };

  const onEditKey = (e: KeyboardEvent<HTMLElement>) => {
    if (e.key === "Enter") {
      e.preventDefault();
      commit([e.shiftKey ? -1 : 1, 0]);
    } else if (e.key === "Tab") {
      e.preventDefault();
      commit([0, e.shiftKey ? -1 : 1]);
    } else if (e.key === "Escape") {
      e.preventDefault();
      cancel();
    }
  };

  const onCopy = (e: React.ClipboardEvent<HTMLDivElement>, cut: boolean) => {
    if (editing) return;
    const copy = copySelection(ctrl, sel);
    copyRef.current = copy;
    e.clipboardData.setData("text/plain", copy.text);
    e.preventDefault();
    if (cut && canWrite) clearSelected(ctrl, sel);
  };

  const onPaste = (e: React.ClipboardEvent<HTMLDivElement>) => {
    if (editing) return;
    e.preventDefault();
    const mode = pasteMode.current;
    pasteMode.current = "all";
    if (!canWrite) return;
    pasteAt(ctrl, sel, e.clipboardData.getData("text/plain"), copyRef.current, mode);
  };

  const pasteSpecial = async (mode: PasteMode) => {
    setPanel(null);
    let text: string | null = null;
    try {
      text = await navigator.clipboard.readText();
    } catch {
      // The host does not grant clipboard reads: the internal copy stands in.
    }
    if (text === null || text === "") text = copyRef.current?.text ?? null;
    if (text === null) {
      toast.info("Nothing to paste");
      return;
    }
    pasteAt(ctrl, sel, text, copyRef.current, mode);
  };

  const commitNameBox = () => {
    if (nameText === null) return;
    const res = parseNameBox(nameText, sheets, sheet);
    setNameText(null);
    if ("error" in res) {
      toast.error(res.error);
      return;
    }
    if (res.sheet !== sheet) ctrl.setActive(res.sheet);
    const next = selectArea(res.area);
    setSel(next);
    requestAnimationFrame(() => gridApi.current?.scrollToCell(next.active.r, next.active.c));
    gridApi.current?.focus();
  };

  const commitBar = () => {
    if (barText === null) return;
    const refusal = commitText(ctrl, sel.active.r, sel.active.c, barText);
    if (refusal) toast.error(refusal);
    setBarText(null);
  };

  const pickSheet = (id: string) => {
    ctrl.setActive(id);
    setSel(selectCell(0, 0));
    setEditing(null);
  };

  const onFill = (area: Parameters<typeof fillFrom>[1], r: number, c: number) => {
    fillFrom(ctrl, area, r, c);
    const n = normArea(area);
    setSel(extendTo(selectArea(n), Math.max(n.r2, r), Math.max(n.c2, c)));
  };

  const tool = "inline-flex h-8 min-w-8 items-center justify-center gap-1 rounded px-1.5 text-sm hover:bg-surface-elevated disabled:opacity-40";
  const merged = isMergedActive(ctrl, sel) && sel.areas.length === 1 && sel.areas[0].r1 === sel.areas[0].r2 && sel.areas[0].c1 === sel.areas[0].c2;
  const view = ctrl.book.view(sheet);
  const listChoices = editing && rule?.kind === "list" ? listOptions(rule.options ?? "", (r, c) => ctrl.shown(r, c)) : null;

  return (
    <div className="flex h-full min-h-0 min-w-0 flex-1 flex-col bg-background text-text" data-version={version}>
      <div role="toolbar" aria-label="Spreadsheet tools" className="flex flex-wrap items-center gap-1 border-b border-border px-2 py-1">
        {canWrite ? (
          <>
            <button type="button" className={tool} title="Undo" aria-label="Undo" onClick={undo}>
              <Undo2 size={16} />
            </button>
            <button type="button" className={tool} title="Redo" aria-label="Redo" onClick={redo}>
              <Redo2 size={16} />
            </button>
            <div className="relative">
              <button
                type="button"
                className={tool}
                title="Paste special"
                aria-label="Paste special"
                onClick={() => setPanel(panel === "paste" ? null : "paste")}
              >
                <ClipboardPaste size={16} />
              </button>
              {panel === "paste" ? (
                <div role="menu" className="absolute z-30 mt-1 flex w-36 flex-col rounded border border-border bg-background py-1 shadow-md">
                  {(
                    [
                      ["all", "Paste all"],
                      ["values", "Values only"],
                      ["formats", "Formats only"],
                      ["transpose", "Transpose"],
                    ] as const
                  ).map(([mode, label]) => (
                    <button
                      key={mode}
                      type="button"
                      role="menuitem"
                      className="px-3 py-1 text-left text-sm hover:bg-surface-elevated"
                      onClick={() => void pasteSpecial(mode)}
                    >
                      {label}
                    </button>
                  ))}
                </div>
              ) : null}
            </div>
            <button
              type="button"
              className={tool}
              title="Freeze rows and columns before selected cell"
              aria-label="Freeze rows and columns before selected cell"
              aria-pressed={!!view.freezeAt}
              onClick={() => toggleFreeze(ctrl, sel)}
            >
              <Snowflake size={16} />
            </button>
            <button
              type="button"
              className={tool}
              title="Insert a shared column chart from the selected range"
              aria-label="Insert a shared column chart from the selected range"
              onClick={() => insertChart(ctrl, sel) || toast.info("Select at least two columns: labels and values")}
            >
              <ChartColumn size={16} />
            </button>
            <button
              type="button"
              className={tool}
              title={merged ? "Unmerge cells" : "Merge cells"}
              aria-label={merged ? "Unmerge cells" : "Merge cells"}
              onClick={() => mergeSelected(ctrl, sel)}
            >
              <TableCellsMerge size={16} />
            </button>
            <button
              type="button"
              className={tool}
              title="Data validation"
              aria-label="Data validation"
              onClick={() => setPanel(panel === "validation" ? null : "validation")}
            >
              <ShieldCheck size={16} />
            </button>
            <button
              type="button"
              className={tool}
              title="Conditional formatting"
              aria-label="Conditional formatting"
              onClick={() => setPanel(panel === "cf" ? null : "cf")}
            >
              <Palette size={16} />
            </button>
            <button
              type="button"
              className={tool}
              title="Sort selected column A→Z"
              aria-label="Sort selected column A→Z"
              onClick={() => sortByActiveColumn(ctrl, sel)}
            >
              <ArrowDownAZ size={16} />
            </button>
            <button
              type="button"
              className={tool}
              title="Filter rows"
              aria-label="Filter rows"
              aria-pressed={!!view.filterText}
              onClick={() => setPanel(panel === "filter" ? null : "filter")}
            >
              <Filter size={16} />
            </button>
          </>
        ) : null}
        <button
          type="button"
          className={tool}
          title="Find and replace (Ctrl+F)"
          aria-label="Find and replace (Ctrl+F)"
          onClick={() => setPanel(panel === "find" ? null : "find")}
        >
          <Search size={16} />
        </button>
        {canWrite ? (
          <>
            <button
              type="button"
              className={tool}
              title="Bold"
              aria-label="Bold"
              aria-pressed={!!activeStyle.b}
              onClick={() => styleSelected(ctrl, sel, { b: !activeStyle.b })}
            >
              <Bold size={16} />
            </button>
            <button
              type="button"
              className={tool}
              title="Italic"
              aria-label="Italic"
              aria-pressed={!!activeStyle.i}
              onClick={() => styleSelected(ctrl, sel, { i: !activeStyle.i })}
            >
              <Italic size={16} />
            </button>
            {(
              [
                ["left", "Align left", AlignLeft],
                ["center", "Align center", AlignCenter],
                ["right", "Align right", AlignRight],
              ] as const
            ).map(([align, label, Icon]) => (
              <button
                key={align}
                type="button"
                className={tool}
                title={label}
                aria-label={label}
                aria-pressed={activeStyle.align === align}
                onClick={() => styleSelected(ctrl, sel, { align })}
              >
                <Icon size={16} />
              </button>
            ))}
            <label className={tool} title="Text color">
              <span className="sr-only">Text color</span>
              <input
                type="color"
                aria-label="Text color"
                className="h-6 w-6"
                value={activeStyle.color ?? "#111827"}
                onChange={(e) => styleSelected(ctrl, sel, { color: e.target.value })}
              />
            </label>
            <label className={tool} title="Fill color">
              <span className="sr-only">Fill color</span>
              <input
                type="color"
                aria-label="Fill color"
                className="h-6 w-6"
                value={activeStyle.bg ?? "#ffffff"}
                onChange={(e) => styleSelected(ctrl, sel, { bg: e.target.value })}
              />
            </label>
            <button type="button" className={tool} title="Clear formatting" aria-label="Clear formatting" onClick={() => styleSelected(ctrl, sel, null)}>
              <Eraser size={16} />
            </button>
            <select
              className="h-8 rounded border border-border bg-background px-1 text-sm"
              title="Number format"
              aria-label="Number format"
              value={activeStyle.fmt ?? "general"}
              onChange={(e) => styleSelected(ctrl, sel, { fmt: e.target.value === "general" ? undefined : e.target.value })}
            >
              {NUMBER_FORMATS.map(([code, label]) => (
                <option key={code} value={code}>
                  {label}
                </option>
              ))}
            </select>
            <button
              type="button"
              className={tool}
              title="Import .xlsx/.csv/.tsv (replaces all cells)"
              aria-label="Import .xlsx/.csv/.tsv (replaces all cells)"
              disabled={!conversions}
              onClick={() => fileInput.current?.click()}
            >
              <Upload size={16} />
            </button>
            <input
              ref={fileInput}
              type="file"
              hidden
              accept=".xlsx,.xls,.ods,.csv,.tsv"
              onChange={(e) => {
                const f = e.target.files?.[0];
                e.target.value = "";
                if (f && conversions)
                  void conversions
                    .importFile(f, ctrl.book, ctrl.active)
                    .then((r) => r && pickSheet(r.toA1Of))
                    .catch((err: unknown) => toast.error(err instanceof Error ? err.message : String(err)));
              }}
            />
          </>
        ) : null}
        {canWrite ? (
          <>
            <div className="relative">
              <button
                type="button"
                className={tool}
                title="Export"
                aria-label="Export"
                disabled={!conversions}
                onClick={() => setPanel(panel === "export" ? null : "export")}
              >
                <Download size={16} />
              </button>
              {panel === "export" && conversions ? (
                <div role="menu" className="absolute z-30 mt-1 flex w-32 flex-col rounded border border-border bg-background py-1 shadow-md">
                  {(
                    [
                      ["xlsx", "Export XLSX"],
                      ["ods", "Export ODS"],
                      ["csv", "Export CSV"],
                    ] as const
                  ).map(([fmt, label]) => (
                    <button
                      key={fmt}
                      type="button"
                      role="menuitem"
                      className="px-3 py-1 text-left text-sm hover:bg-surface-elevated"
                      onClick={() => {
                        setPanel(null);
                        void conversions.exportAs(fmt, ctrl.book).catch((err: unknown) => toast.error(err instanceof Error ? err.message : String(err)));
                      }}
                    >
                      {label}
                    </button>
                  ))}
                </div>
              ) : null}
            </div>
            {ai ? (
              <button type="button" className={tool} title="AI" aria-label="AI" onClick={() => setPanel(panel === "ai" ? null : "ai")}>
                <Sparkles size={16} />
                <span>AI</span>
              </button>
            ) : null}
          </>
        ) : null}
        {status === "offline" ? <span className="ml-auto text-xs text-amber-600">Offline — edits saved on this device</span> : null}
      </div>
      <div className="flex items-center gap-2 border-b border-border px-2 py-1">
        <input
          aria-label="Name box"
          className="h-7 w-36 rounded border border-border bg-background px-2 text-sm"
          value={nameText ?? rangeLabel(sel.areas)}
          onFocus={(e) => {
            setNameText(cellName(sel.active.r, sel.active.c));
            // At the next frame, so the click's mouseup does not undo it; and only while the box still
            // has the focus: select() takes it back, and a frame late on a busy machine came after
            // Enter had handed it to the grid, so the first key typed into the cell went to the box.
            const box = e.currentTarget;
            requestAnimationFrame(() => {
              if (document.activeElement === box) box.select();
            });
          }}
          onChange={(e) => setNameText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") commitNameBox();
            else if (e.key === "Escape") {
              setNameText(null);
              gridApi.current?.focus();
            }
          }}
          onBlur={() => setNameText(null)}
        />
        <span className="text-sm italic text-text-muted">fx</span>
        <input
          aria-label="fx"
          className="h-7 flex-1 rounded border border-border bg-background px-2 text-sm"
          placeholder="Value or =formula"
          list="sheet-formula-suggestions"
          readOnly={!canWrite}
          value={barText ?? (editing ? editing.text : activeRaw)}
          onFocus={() => canWrite && setBarText(activeRaw)}
          onChange={(e) => setBarText(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              commitBar();
              gridApi.current?.focus();
            } else if (e.key === "Escape") {
              setBarText(null);
              gridApi.current?.focus();
            }
          }}
          onBlur={commitBar}
        />
        <datalist id="sheet-formula-suggestions">
          {SUGGESTED.map((name) => (
            <option key={name} value={`=${name}()`} label={name} />
          ))}
        </datalist>
      </div>
      {panel === "find" ? (
        <FindPanel
          ctrl={ctrl}
          version={version}
          canWrite={canWrite}
          onClose={() => setPanel(null)}
          onGo={(m) => {
            setSel(selectCell(m.r, m.c));
            gridApi.current?.scrollToCell(m.r, m.c, true);
          }}
        />
      ) : null}
      {panel === "validation" && canWrite ? <ValidationPanel ctrl={ctrl} sel={sel} /> : null}
      {panel === "cf" && canWrite ? <CfPanel ctrl={ctrl} sel={sel} /> : null}
      {panel === "ai" && ai && canWrite ? <AiPanel ctrl={ctrl} sel={sel} canWrite={canWrite} /> : null}
      {panel === "filter" && canWrite ? (
        <div className="flex items-center gap-2 border-b border-border px-2 py-1 text-sm">
          <input
            autoFocus
            aria-label="Filter rows"
            placeholder="Filter rows"
            className="h-7 w-56 rounded border border-border bg-background px-2"
            value={view.filterText}
            onChange={(e) => ctrl.book.setView(sheet, { filterText: e.target.value })}
          />
        </div>
      ) : null}
      <div className="flex min-h-0 min-w-0 flex-1" onCopy={(e) => onCopy(e, false)} onCut={(e) => onCopy(e, true)} onPaste={onPaste}>
        <Grid
          ctrl={ctrl}
          version={version}
          sel={sel}
          canWrite={canWrite}
          editing={editing}
          editChoices={listChoices}
          editDate={!!editing && rule?.kind === "date"}
          remote={remote}
          apiRef={gridApi}
          onSelect={(r, c, how) => {
            if (editRef.current) commit();
            setBarText(null);
            setSel(how === "extend" ? extendTo(sel, r, c) : how === "toggle" ? toggleCell(sel, r, c) : selectCell(r, c));
          }}
          onDragTo={(r, c) => setSel((s) => extendTo(s, r, c))}
          onStartEdit={() => startEdit()}
          onEditText={(text) => setEditing((ed) => (ed ? { ...ed, text } : ed))}
          onEditKey={onEditKey}
          onEditBlur={() => commit()}
          onFill={onFill}
          onToggleCheck={(r, c) => canWrite && toggleCheck(ctrl, r, c)}
          onKeyDown={onGridKey}
        />
      </div>
      <SheetTabs
        sheets={sheets}
        active={sheet}
        canWrite={canWrite}
        onPick={pickSheet}
        onRename={(id, name) => ctrl.book.renameSheet(id, name)}
        onAdd={() => pickSheet(ctrl.book.addSheet().id)}
        onDelete={(id) => ctrl.book.deleteSheet(id)}
      />
    </div>
  );
}
