// The top bar's contextual help: guides for the current screen, its module's first, and the
// assistant, without leaving the page.
import { useState } from "react";
import * as Popover from "@radix-ui/react-popover";
import { useQueryClient } from "@tanstack/react-query";
import { HelpCircle } from "lucide-react";
import { useMainStore } from "@/store/main";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { AssistantBox } from "./Assistant";
import { requestTutorial, startTour } from "./actions";
import { useCatalog } from "./queries";
import { contextualList, moduleLabel, moduleOfView, normalType } from "./rules";

function Body({ moduleId, close }: { moduleId: string; close: () => void }) {
  const qc = useQueryClient();
  const catalog = useCatalog();
  const [text, setText] = useState("");
  const list = contextualList(catalog.data?.tutorials ?? [], moduleId, text);
  const open = (slug: string, type: string) => {
    close();
    if (normalType(type) === "walkthrough") void startTour(slug, qc);
    else requestTutorial(slug);
  };
  return (
    <div className="space-y-3">
      <h2 className="text-sm font-semibold">Help for this screen</h2>
      <Input aria-label="Search guides…" placeholder="Search guides…" value={text} onChange={(e) => setText(e.target.value)} />
      {list.length ? (
        <ul className="max-h-72 space-y-px overflow-auto" data-testid="context-guides">
          {list.map((t) => (
            <li key={t.id}>
              <button
                type="button"
                data-module={t.moduleId}
                onClick={() => open(t.slug, t.type)}
                className="flex w-full flex-col rounded-md px-2 py-1.5 text-left hover:bg-surface-elevated"
              >
                <span className="text-sm font-medium">{t.title}</span>
                <span className="text-xs text-text-muted">{`${moduleLabel(t.moduleId)} · ${t.estimatedMinutes ?? 0} min`}</span>
              </button>
            </li>
          ))}
        </ul>
      ) : catalog.data ? (
        <p className="text-xs text-text-muted">No guides match. Try a broader search or ask below.</p>
      ) : null}
      <AssistantBox
        compact
        moduleId={moduleId}
        onCitation={(slug) => {
          close();
          requestTutorial(slug);
        }}
      />
    </div>
  );
}

export function ContextHelpButton() {
  const view = useMainStore((s) => s.activeView);
  const [open, setOpen] = useState(false);
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger asChild>
        <Button variant="ghost" size="bar" aria-label="Contextual help" className="text-text-secondary">
          <HelpCircle size={16} />
        </Button>
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          align="end"
          sideOffset={6}
          aria-label="Help for this screen"
          className="z-50 w-96 rounded-lg border border-border bg-surface p-3 text-text shadow-lg"
        >
          {open ? <Body moduleId={moduleOfView(view)} close={() => setOpen(false)} /> : null}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
