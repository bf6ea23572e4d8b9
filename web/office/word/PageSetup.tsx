// Page setup in one popover: paper, orientation, custom size, header and footer, margins, gutter,
// page background and border. Every change is shown at once and kept in the document.
import * as Popover from "@radix-ui/react-popover";
import { FileCog } from "lucide-react";
import { Tooltip } from "@/ui/misc";
import { PAGE_SIZES, type PageSettings } from "./page";
import { TOOL_SELECT, ToolButton } from "./Toolbar";

const FIELD = "flex items-center justify-between gap-3 text-xs text-text";
const INPUT = TOOL_SELECT + " w-32";

export function PageSetup({ page, onChange }: { page: PageSettings; onChange(p: Partial<PageSettings>): void }) {
  return (
    <Popover.Root>
      <Tooltip label="Page setup" side="bottom">
        <Popover.Trigger asChild>
          <ToolButton label="Page setup">
            <FileCog size={15} />
          </ToolButton>
        </Popover.Trigger>
      </Tooltip>
      <Popover.Portal>
        <Popover.Content
          align="start"
          sideOffset={4}
          aria-label="Page setup"
          className="z-50 flex w-72 flex-col gap-2 rounded-lg border border-border bg-surface p-3 text-text shadow-lg"
        >
          <h2 className="text-sm font-semibold">Page setup</h2>
          <label className={FIELD}>
            Paper
            <select aria-label="Paper" className={INPUT} value={page.size} onChange={(e) => onChange({ size: e.target.value as PageSettings["size"] })}>
              {PAGE_SIZES.map((s) => (
                <option key={s}>{s}</option>
              ))}
            </select>
          </label>
          <label className={FIELD}>
            Layout
            <select aria-label="Layout" className={INPUT} value={page.orientation} onChange={(e) => onChange({ orientation: e.target.value as "portrait" })}>
              <option value="portrait">Portrait</option>
              <option value="landscape">Landscape</option>
            </select>
          </label>
          {page.size === "Custom" && (
            <div className={FIELD}>
              Size (mm)
              <span className="flex w-32 items-center gap-1">
                <input
                  aria-label="Custom width (mm)"
                  type="number"
                  className={TOOL_SELECT + " w-0 flex-1"}
                  value={page.customWidthMm}
                  onChange={(e) => onChange({ customWidthMm: Number(e.target.value) })}
                />
                ×
                <input
                  aria-label="Custom height (mm)"
                  type="number"
                  className={TOOL_SELECT + " w-0 flex-1"}
                  value={page.customHeightMm}
                  onChange={(e) => onChange({ customHeightMm: Number(e.target.value) })}
                />
              </span>
            </div>
          )}
          <label className={FIELD}>
            Margins
            <select aria-label="Margins" className={INPUT} value={page.margin} onChange={(e) => onChange({ margin: e.target.value as "normal" })}>
              <option value="narrow">Narrow</option>
              <option value="normal">Normal</option>
              <option value="wide">Wide</option>
            </select>
          </label>
          <label className={FIELD}>
            Gutter (mm)
            <input
              aria-label="Gutter (mm)"
              type="number"
              min={0}
              max={50}
              className={INPUT}
              value={page.gutterMm}
              onChange={(e) => onChange({ gutterMm: Number(e.target.value) })}
            />
          </label>
          <label className={FIELD}>
            Header
            <input
              aria-label="Header"
              placeholder="Header text"
              className={INPUT}
              defaultValue={page.header ?? ""}
              onBlur={(e) => onChange({ header: e.target.value })}
            />
          </label>
          <label className={FIELD}>
            Footer
            <input
              aria-label="Footer"
              placeholder="Footer text"
              className={INPUT}
              defaultValue={page.footer ?? ""}
              onBlur={(e) => onChange({ footer: e.target.value })}
            />
          </label>
          <label className={FIELD}>
            Page background
            <input
              type="color"
              aria-label="Page background"
              className="h-7 w-32 cursor-pointer rounded-md border border-border bg-background"
              value={page.backgroundColor}
              onChange={(e) => onChange({ backgroundColor: e.target.value })}
            />
          </label>
          <label className={FIELD}>
            Page border
            <input
              type="color"
              aria-label="Page border"
              className="h-7 w-32 cursor-pointer rounded-md border border-border bg-background"
              value={page.borderColor}
              onChange={(e) => onChange({ borderColor: e.target.value })}
            />
          </label>
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
