// The organisation switcher of the sidebar: the current organisation's name opens the list of the
// member's organisations; choosing one switches to it.
import * as Menu from "@radix-ui/react-dropdown-menu";
import { useQuery } from "@tanstack/react-query";
import { Check, ChevronsUpDown, Users } from "lucide-react";
import { getOrganisations } from "@/api/orgs";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";
import { switchOrganisation } from "./org-switch";

export function OrgSwitcher({ collapsed }: { collapsed: boolean }) {
  const orgId = useMainStore((s) => s.organisationId);
  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, staleTime: 60_000, retry: false });
  const list = orgs.data ?? [];
  const current = list.find((o) => o.id === orgId);
  const name = current?.name ?? "Organisation";
  return (
    // Not modal: a list in the sidebar needs no page-wide scroll lock.
    <Menu.Root modal={false}>
      <Menu.Trigger
        aria-label={`${name}: switch organisation`}
        title={collapsed ? name : undefined}
        className={`flex h-9 w-full items-center gap-2.5 rounded-lg text-left text-sm outline-none hover:bg-surface-elevated data-[state=open]:bg-surface-elevated ${collapsed ? "justify-center" : "border border-border px-2.5"}`}
      >
        <span className="flex h-6 w-6 shrink-0 items-center justify-center rounded-md bg-primary-subtle text-on-primary-subtle">
          <Users size={14} />
        </span>
        {collapsed ? null : (
          <>
            <span className="min-w-0 flex-1 truncate font-medium" data-testid="current-organisation">
              {name}
            </span>
            <ChevronsUpDown size={14} className="shrink-0 text-text-muted" />
          </>
        )}
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Content
          align="start"
          side={collapsed ? "right" : "bottom"}
          sideOffset={6}
          className={`z-50 rounded-lg ${collapsed ? "w-64" : "w-[var(--radix-dropdown-menu-trigger-width)]"} border border-border bg-surface p-1 text-sm text-text shadow-lg`}
        >
          <Menu.Label className="px-2 pb-1 pt-1.5 text-xs font-medium text-text-muted">Organisations</Menu.Label>
          <Menu.RadioGroup value={orgId ?? ""} onValueChange={(id) => void switchOrganisation(id)}>
            {list.map((o) => (
              <Menu.RadioItem
                key={o.id}
                value={o.id}
                className="flex cursor-pointer items-center gap-2 rounded-md px-2 py-1.5 outline-none data-[highlighted]:bg-surface-elevated"
              >
                <span className="min-w-0 flex-1">
                  <span className="block truncate">{o.name}</span>
                  {o.slug ? <span className="block truncate text-xs text-text-muted">{o.slug}</span> : null}
                </span>
                <Menu.ItemIndicator>
                  <Check size={14} className="text-primary" />
                </Menu.ItemIndicator>
              </Menu.RadioItem>
            ))}
          </Menu.RadioGroup>
        </Menu.Content>
      </Menu.Portal>
    </Menu.Root>
  );
}
