// The HR hub: the tabs the member's permissions show, the selected one (the store's `hrmsTab`)
// under its page header unless it draws its own, and the module the registry holds for it.
import { createElement, type ComponentType } from "react";
import { useLoaded, type LazyModule } from "@/shell/lazy-module";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { Spinner } from "@/ui/misc";
import { hubTabModule } from "./registry";
import { hubAccess, NO_ACCESS, selectedTab, visibleTabs } from "./tabs";
import "./tab-modules";

export default function HrmsPage() {
  const member = useMemberContext()?.member ?? null;
  const stored = useMainStore((s) => s.hrmsTab);
  const setTab = useMainStore((s) => s.setHrmsTab);
  if (!hubAccess(member))
    return (
      <div data-testid="page" data-view="hrms" className="p-6">
        <h1 className="text-xl font-semibold">{NO_ACCESS.title}</h1>
        <div className="mt-10 text-center">
          <h2 className="text-base font-semibold">{NO_ACCESS.heading}</h2>
          <p className="mt-1 text-sm text-text-muted">{NO_ACCESS.body}</p>
        </div>
      </div>
    );
  const tabs = visibleTabs(member);
  const tab = selectedTab(stored, tabs)!;
  const Module = hubTabModule(tab.id);
  return (
    <div data-testid="page" data-view="hrms" className="flex h-full min-h-0">
      <nav aria-label="HR sections" className="w-52 shrink-0 overflow-auto border-r border-border p-3">
        <ul className="flex flex-col gap-px">
          {tabs.map((t) => (
            <li key={t.id}>
              <button
                type="button"
                data-tab={t.id}
                aria-current={t.id === tab.id ? "page" : undefined}
                onClick={() => setTab(t.id)}
                className={`w-full rounded-md px-2.5 py-1.5 text-left text-sm ${t.id === tab.id ? "bg-primary-subtle font-medium text-primary" : "text-text-secondary hover:bg-surface-elevated hover:text-text"}`}
              >
                {t.label}
              </button>
            </li>
          ))}
        </ul>
      </nav>
      <main className="min-w-0 flex-1 overflow-auto p-6" data-testid="hr-tab" data-tab={tab.id}>
        {tab.ownHeader ? null : <h1 className="mb-4 text-xl font-semibold">{tab.label}</h1>}
        {Module ? <HubTab key={tab.id} module={Module} /> : null}
      </main>
    </div>
  );
}

function HubTab({ module }: { module: LazyModule | ComponentType }) {
  return "load" in module ? <LoadedTab module={module} /> : createElement(module);
}

function LoadedTab({ module }: { module: LazyModule }) {
  const Tab = useLoaded(module);
  return Tab ? <Tab /> : <Spinner />;
}
