// ICP profiles: the list and the editor (industries, personas, the eight weights with their total),
// setting the default and deleting any other profile.
import { useState } from "react";
import { errorToast, toast } from "@/store/toasts";
import { Button } from "@/ui/button";
import { Input } from "@/ui/input";
import { send, useGrowthAction, useIcpProfiles } from "./api";
import { Chip, Label, ToneBadge, Read } from "./common";
import { formOf, ICP_INDUSTRIES, NEW_PROFILE, PERSONAS, profileBody, weightHeading, weightTotal, weightWarning, WEIGHTS, type IcpForm } from "./icp";

const toggle = (l: string[], v: string) => (l.includes(v) ? l.filter((x) => x !== v) : [...l, v]);

export function IcpView() {
  const profiles = useIcpProfiles();
  const [form, setForm] = useState<IcpForm | null>(null);
  const save = useGrowthAction(
    (f: IcpForm) => (f.id ? send("PATCH", `/icp/${encodeURIComponent(f.id)}`, profileBody(f)) : send("POST", "/icp", profileBody(f))),
    ["icp"],
  );
  const remove = useGrowthAction((id: string) => send("DELETE", `/icp/${encodeURIComponent(id)}`), ["icp"]);
  const makeDefault = useGrowthAction((id: string) => send("PATCH", `/icp/${encodeURIComponent(id)}`, { isDefault: true }), ["icp"]);
  const set = (p: Partial<IcpForm>) => setForm((f) => (f ? { ...f, ...p } : f));
  const total = form ? weightTotal(form.weights) : 100;
  const warning = weightWarning(total);
  return (
    <section className="flex flex-col gap-4 p-6">
      <header className="flex items-start justify-between">
        <div>
          <h1 className="text-xl font-semibold">ICP Profiles</h1>
          <p className="text-sm text-text-muted">Who should Corvanta target? Rules live in the database — nothing is hard-coded.</p>
        </div>
        <Button onClick={() => setForm({ ...NEW_PROFILE })}>New profile</Button>
      </header>
      <div className="grid grid-cols-1 gap-4 lg:grid-cols-[18rem_1fr]">
        <div>
          <Read query={profiles} rows={3}>
            {(data) => (
              <ul className="flex flex-col gap-1" aria-label="ICP profiles">
                {data.map((p) => (
                  <li key={p.id}>
                    <button
                      type="button"
                      onClick={() => setForm(formOf(p))}
                      className={`flex w-full items-center justify-between rounded-md border px-3 py-2 text-left text-sm ${form?.id === p.id ? "border-primary" : "border-border"}`}
                    >
                      <span>{p.name}</span>
                      {p.isDefault ? <ToneBadge tone="green">Default</ToneBadge> : null}
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </Read>
        </div>
        {form ? (
          <form
            className="flex flex-col gap-3"
            aria-label="ICP profile"
            onSubmit={(e) => {
              e.preventDefault();
              save.mutate(form, {
                onSuccess: (saved) => {
                  toast.success("ICP saved");
                  if (!form.id && saved && typeof saved === "object") set({ id: (saved as { id: string }).id });
                },
                onError: (er) => errorToast(er),
              });
            }}
          >
            <label className="flex flex-col gap-1">
              <Label>Name</Label>
              <Input value={form.name} onChange={(e) => set({ name: e.target.value })} required />
            </label>
            <label className="flex flex-col gap-1">
              <Label>Description</Label>
              <Input value={form.description} onChange={(e) => set({ description: e.target.value })} />
            </label>
            <div className="grid grid-cols-3 gap-3">
              <label className="flex flex-col gap-1">
                <Label>Employees from</Label>
                <Input type="number" value={form.employeeMin} onChange={(e) => set({ employeeMin: Number(e.target.value) })} />
              </label>
              <label className="flex flex-col gap-1">
                <Label>Employees to</Label>
                <Input type="number" value={form.employeeMax} onChange={(e) => set({ employeeMax: Number(e.target.value) })} />
              </label>
              <label className="flex flex-col gap-1">
                <Label>Score threshold</Label>
                <Input type="number" value={form.scoreThreshold} onChange={(e) => set({ scoreThreshold: Number(e.target.value) })} />
              </label>
            </div>
            <label className="flex flex-col gap-1">
              <Label>Countries (comma-separated)</Label>
              <Input value={form.countries} onChange={(e) => set({ countries: e.target.value })} />
            </label>
            <fieldset className="flex flex-col gap-1">
              <Label>Industries</Label>
              <div className="flex flex-wrap gap-1.5">
                {ICP_INDUSTRIES.map((i) => (
                  <Chip key={i} on={form.industries.includes(i)} onClick={() => set({ industries: toggle(form.industries, i) })}>
                    {i}
                  </Chip>
                ))}
              </div>
            </fieldset>
            <fieldset className="flex flex-col gap-1">
              <Label>Personas</Label>
              <div className="flex flex-wrap gap-1.5">
                {PERSONAS.map((i) => (
                  <Chip key={i} on={form.personas.includes(i)} onClick={() => set({ personas: toggle(form.personas, i) })}>
                    {i}
                  </Chip>
                ))}
              </div>
            </fieldset>
            <label className="flex flex-col gap-1">
              <Label>Excluded industries (comma-separated)</Label>
              <Input value={form.excludedIndustries} onChange={(e) => set({ excludedIndustries: e.target.value })} />
            </label>
            <fieldset className="flex flex-col gap-2">
              <Label>{weightHeading(total)}</Label>
              <div className="grid grid-cols-2 gap-2 md:grid-cols-4">
                {WEIGHTS.map(([k, label]) => (
                  <label key={k} className="flex flex-col gap-1">
                    <span className="text-xs">{label}</span>
                    <Input
                      aria-label={label}
                      type="number"
                      min={0}
                      max={100}
                      value={form.weights[k]}
                      onChange={(e) => set({ weights: { ...form.weights, [k]: Number(e.target.value) } })}
                    />
                  </label>
                ))}
              </div>
              {warning ? (
                <p role="status" className="text-sm text-amber-700 dark:text-amber-400">
                  {warning}
                </p>
              ) : null}
            </fieldset>
            <div className="flex flex-wrap gap-2">
              <Button type="submit" disabled={save.isPending || !form.name.trim()}>
                Save
              </Button>
              {form.id && !form.isDefault ? (
                <>
                  <Button
                    variant="secondary"
                    onClick={() =>
                      makeDefault.mutate(form.id!, {
                        onSuccess: () => {
                          set({ isDefault: true });
                          toast.success("ICP saved");
                        },
                        onError: (er) => errorToast(er),
                      })
                    }
                  >
                    Set as default ICP
                  </Button>
                  <Button
                    variant="secondary"
                    onClick={() =>
                      remove.mutate(form.id!, {
                        onSuccess: () => {
                          setForm(null);
                          toast.success("Deleted");
                        },
                        onError: (er) => errorToast(er),
                      })
                    }
                  >
                    Delete
                  </Button>
                </>
              ) : null}
            </div>
          </form>
        ) : (
          <p className="text-sm text-text-muted">Choose a profile or make a new one.</p>
        )}
      </div>
    </section>
  );
}
