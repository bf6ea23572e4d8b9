// The pieces of the document toolbar: icon buttons with tooltips, groups, drop-down menus and the
// colour swatches. Every control keeps an accessible name, which is also its tooltip.
import { forwardRef, type ButtonHTMLAttributes, type ReactNode } from "react";
import * as Menu from "@radix-ui/react-dropdown-menu";
import { ChevronDown } from "lucide-react";
import { Tooltip } from "@/ui/misc";

// Fixed pixel sizes: the interface's type grows with the window, and a toolbar that grew with it
// would wrap on the wide windows it is meant to fit in one row.
const TOOL =
  "inline-flex h-[28px] min-w-[28px] shrink-0 items-center justify-center gap-[3px] rounded-md px-[6px] text-[12px] text-text hover:bg-surface-elevated focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-primary disabled:pointer-events-none disabled:opacity-50 aria-pressed:bg-primary-subtle aria-pressed:text-primary data-[state=open]:bg-surface-elevated";
export const TOOL_SELECT = "h-[28px] shrink-0 rounded-md border border-border bg-background px-[4px] text-[12px] text-text";
const ITEM = "flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 text-sm outline-none data-[highlighted]:bg-surface-elevated";

type ToolProps = ButtonHTMLAttributes<HTMLButtonElement> & { label: string; pressed?: boolean };

/** A toolbar button; focus stays in the document when it is clicked. */
export const ToolButton = forwardRef<HTMLButtonElement, ToolProps>(function ToolButton({ label, pressed, children, className = "", ...rest }, ref) {
  return (
    <button
      ref={ref}
      type="button"
      aria-label={label}
      aria-pressed={pressed}
      className={`${TOOL} ${className}`}
      onMouseDown={(e) => e.preventDefault()}
      {...rest}
    >
      {children}
    </button>
  );
});

export function Tool({ label, tip, ...rest }: ToolProps & { tip?: string }) {
  return (
    <Tooltip label={tip ?? label} side="bottom">
      <ToolButton label={label} {...rest} />
    </Tooltip>
  );
}

/** A run of related controls; the toolbar wraps between groups, never inside one. */
export function Group({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div role="group" aria-label={label} className="flex shrink-0 items-center gap-[2px] border-r border-border pr-[4px] last:border-r-0">
      {children}
    </div>
  );
}

export interface MenuEntry {
  label: string;
  icon?: ReactNode;
  checked?: boolean;
  onSelect(): void;
}

/** A button that opens a list of commands. */
export function ToolMenu({ label, icon, text, entries }: { label: string; icon: ReactNode; text?: string; entries: MenuEntry[] }) {
  return (
    <Menu.Root modal={false}>
      <Tooltip label={label} side="bottom">
        <Menu.Trigger asChild>
          <ToolButton label={label}>
            {icon}
            {text ? <span>{text}</span> : null}
            <ChevronDown size={11} aria-hidden className="-ml-[2px]" />
          </ToolButton>
        </Menu.Trigger>
      </Tooltip>
      <Menu.Portal>
        <Menu.Content
          align="start"
          sideOffset={4}
          className="z-50 min-w-44 rounded-lg border border-border bg-surface p-1 text-text shadow-lg"
          onCloseAutoFocus={(e) => e.preventDefault()}
        >
          {entries.map((e) =>
            e.checked === undefined ? (
              <Menu.Item key={e.label} className={ITEM} onSelect={e.onSelect}>
                {e.icon}
                {e.label}
              </Menu.Item>
            ) : (
              <Menu.CheckboxItem key={e.label} className={ITEM} checked={e.checked} onSelect={e.onSelect}>
                {e.icon}
                {e.label}
              </Menu.CheckboxItem>
            ),
          )}
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}

/** A colour input drawn as an icon over a bar of the chosen colour. */
export function ColourTool({ label, icon, value, onChange }: { label: string; icon: ReactNode; value: string; onChange(v: string): void }) {
  return (
    <Tooltip label={label} side="bottom">
      <label className={`${TOOL} relative cursor-pointer flex-col gap-0`}>
        {icon}
        <span className="h-1 w-4 rounded-sm border border-border" style={{ background: value }} aria-hidden />
        <input type="color" aria-label={label} value={value} onChange={(e) => onChange(e.target.value)} className="absolute inset-0 cursor-pointer opacity-0" />
      </label>
    </Tooltip>
  );
}
