// The data validation and conditional formatting panels for the selected range.
import { useState } from "react";
import { areaName, normArea } from "../formula/refs";
import { CF_DEFAULT_COLORS, SCALE_HIGH } from "../edit/conditional";
import { rangeLabel } from "../edit/names";
import type { CfKind, CfRule, ValidationKind, ValidationRule } from "../model/structures";
import { newId } from "../model/structures";
import { toast } from "@/store/toasts";
import type { SheetController } from "./controller";
import type { Selection } from "./selection";

const field = "h-7 rounded border border-border bg-background px-2";
const button = "rounded border border-border px-2 h-7";

export function ValidationPanel({ ctrl, sel }: { ctrl: SheetController; sel: Selection }) {
  const [kind, setKind] = useState<ValidationKind>("list");
  const [options, setOptions] = useState("");
  const [min, setMin] = useState("");
  const [max, setMax] = useState("");
  const rules = ctrl.validations();
  const add = () => {
    const made: ValidationRule[] = sel.areas.map((a) => {
      const n = normArea(a);
      return {
        id: newId("v"),
        ...n,
        kind,
        options: kind === "list" ? options : undefined,
        min: kind === "number" && min.trim() !== "" ? Number(min) : null,
        max: kind === "number" && max.trim() !== "" ? Number(max) : null,
      };
    });
    ctrl.book.setList("validations", ctrl.active, [...rules, ...made]);
    toast.success(`Validation added for ${rangeLabel(sel.areas)}`);
  };
  return (
    <div className="flex flex-wrap items-center gap-2 border-b border-border px-2 py-1 text-sm">
      <span>{`Validate ${rangeLabel(sel.areas)}:`}</span>
      <select className={field} aria-label="Validation kind" value={kind} onChange={(e) => setKind(e.target.value as ValidationKind)}>
        <option value="list">Dropdown list</option>
        <option value="checkbox">Checkbox</option>
        <option value="date">Date</option>
        <option value="number">Number range</option>
      </select>
      {kind === "list" ? (
        <input
          className={field}
          placeholder="Options: A,B,C or range A1:A5"
          aria-label="Options"
          value={options}
          onChange={(e) => setOptions(e.target.value)}
        />
      ) : null}
      {kind === "number" ? (
        <>
          <input className={`${field} w-20`} placeholder="Min" aria-label="Min" value={min} onChange={(e) => setMin(e.target.value)} />
          <input className={`${field} w-20`} placeholder="Max" aria-label="Max" value={max} onChange={(e) => setMax(e.target.value)} />
        </>
      ) : null}
      <button type="button" className={button} onClick={add}>
        Add
      </button>
      <RuleChips
        rules={rules}
        label={(r) => `${r.kind} ${areaName(r)}`}
        onRemove={(id) =>
          ctrl.book.setList(
            "validations",
            ctrl.active,
            rules.filter((r) => r.id !== id),
          )
        }
      />
    </div>
  );
}

const CF_LABELS: [CfKind, string][] = [
  ["gt", "Greater than"],
  ["lt", "Less than"],
  ["eq", "Equal to"],
  ["between", "Between"],
  ["dataBar", "Data bar"],
  ["colorScale", "Color scale"],
];

export function CfPanel({ ctrl, sel }: { ctrl: SheetController; sel: Selection }) {
  const [kind, setKind] = useState<CfKind>("gt");
  const [v1, setV1] = useState("");
  const [v2, setV2] = useState("");
  const [color, setColor] = useState<string | null>(null);
  const [color2, setColor2] = useState(SCALE_HIGH);
  const rules = ctrl.cfRules();
  const shownColor = color ?? CF_DEFAULT_COLORS[kind];
  const add = () => {
    const made: CfRule[] = sel.areas.map((a) => ({
      id: newId("f"),
      ...normArea(a),
      kind,
      v1,
      v2: kind === "between" ? v2 : undefined,
      color: shownColor,
      color2: kind === "colorScale" ? color2 : undefined,
    }));
    ctrl.book.setList("cf", ctrl.active, [...rules, ...made]);
    toast.success(`Format rule added for ${rangeLabel(sel.areas)}`);
  };
  const colorLabel = kind === "dataBar" ? "Bar color" : kind === "colorScale" ? "Low color" : "Highlight color";
  return (
    <div className="flex flex-wrap items-center gap-2 border-b border-border px-2 py-1 text-sm">
      <span>{`Format ${rangeLabel(sel.areas)}:`}</span>
      <select
        className={field}
        aria-label="Rule kind"
        value={kind}
        onChange={(e) => {
          setKind(e.target.value as CfKind);
          setColor(null);
        }}
      >
        {CF_LABELS.map(([k, label]) => (
          <option key={k} value={k}>
            {label}
          </option>
        ))}
      </select>
      {kind !== "dataBar" && kind !== "colorScale" ? (
        <input className={`${field} w-24`} placeholder="Value" aria-label="Value" value={v1} onChange={(e) => setV1(e.target.value)} />
      ) : null}
      {kind === "between" ? <input className={`${field} w-24`} placeholder="And" aria-label="And" value={v2} onChange={(e) => setV2(e.target.value)} /> : null}
      <label className="flex items-center gap-1">
        {colorLabel}
        <input type="color" aria-label={colorLabel} value={shownColor} onChange={(e) => setColor(e.target.value)} />
      </label>
      {kind === "colorScale" ? (
        <label className="flex items-center gap-1">
          High color
          <input type="color" aria-label="High color" value={color2} onChange={(e) => setColor2(e.target.value)} />
        </label>
      ) : null}
      <button type="button" className={button} onClick={add}>
        Add
      </button>
      <RuleChips
        rules={rules}
        label={(r) => `${r.kind} ${areaName(r)}`}
        onRemove={(id) =>
          ctrl.book.setList(
            "cf",
            ctrl.active,
            rules.filter((r) => r.id !== id),
          )
        }
      />
    </div>
  );
}

/** The first six rules as chips, then "+{n} more". */
function RuleChips<T extends { id: string }>({ rules, label, onRemove }: { rules: T[]; label(r: T): string; onRemove(id: string): void }) {
  return (
    <div className="flex flex-wrap items-center gap-1">
      {rules.slice(0, 6).map((r) => (
        <span key={r.id} className="flex items-center gap-1 rounded-full bg-surface-elevated px-2 text-xs">
          {label(r)}
          <button type="button" aria-label="Remove rule" title="Remove rule" onClick={() => onRemove(r.id)}>
            ×
          </button>
        </span>
      ))}
      {rules.length > 6 ? <span className="text-xs text-text-muted">{`+${rules.length - 6} more`}</span> : null}
    </div>
  );
}
