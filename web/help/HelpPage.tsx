// The help view: tutorials, frequent questions and support tickets, on the tab `helpTab` names.
import { useEffect, useState } from "react";
import { useMainStore } from "@/store/main";
import { useRequestedTutorial } from "./actions";
import { FaqsTab } from "./FaqsTab";
import { TicketsTab } from "./TicketsTab";
import { TutorialDialog } from "./TutorialDialog";
import { TutorialsTab } from "./TutorialsTab";
import { TABS, tabFor, type TabId } from "./rules";

export default function HelpPage() {
  const helpTab = useMainStore((s) => s.helpTab);
  const setHelpTab = useMainStore((s) => s.setHelpTab);
  const [tab, setTab] = useState<TabId>(() => tabFor(helpTab));
  // Later changes follow the store when they name a tab.
  useEffect(() => {
    if (TABS.some((t) => t.id === helpTab)) setTab(helpTab as TabId);
  }, [helpTab]);
  const requested = useRequestedTutorial((s) => s.slug);
  const [open, setOpen] = useState<string | null>(null);
  useEffect(() => {
    if (!requested) return;
    setTab("tutorials");
    setOpen(requested);
    useRequestedTutorial.getState().set(null);
  }, [requested]);
  return (
    <div data-testid="page" data-view="help" data-tour-id="screen-help" className="mx-auto max-w-5xl space-y-5 p-6">
      <h1 className="text-xl font-semibold">Help Center</h1>
      <div role="tablist" aria-label="Help Center" className="flex gap-1 border-b border-border">
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            onClick={() => {
              setTab(t.id);
              setHelpTab(t.id);
            }}
            className={`-mb-px border-b-2 px-3 py-2 text-sm ${tab === t.id ? "border-primary font-medium text-primary" : "border-transparent text-text-secondary hover:text-text"}`}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div role="tabpanel">
        {tab === "tutorials" ? <TutorialsTab onOpen={setOpen} /> : null}
        {tab === "faqs" ? <FaqsTab /> : null}
        {tab === "tickets" ? <TicketsTab /> : null}
      </div>
      {open ? <TutorialDialog key={open} slug={open} onClose={() => setOpen(null)} /> : null}
    </div>
  );
}
