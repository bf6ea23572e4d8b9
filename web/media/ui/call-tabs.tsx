// The tab row of the call's dark panels (pre-join and device settings).
export function CallTabs<T extends string>({ tabs, value, onChange }: { tabs: readonly T[]; value: T; onChange(tab: NoInfer<T>): void }) {
  return (
    <div role="tablist" className="flex gap-1">
      {tabs.map((t) => (
        <button
          key={t}
          role="tab"
          aria-selected={value === t}
          className={`rounded-md px-3 py-1 text-sm ${value === t ? "bg-white/20" : "hover:bg-white/10"}`}
          onClick={() => onChange(t)}
        >
          {t}
        </button>
      ))}
    </div>
  );
}
