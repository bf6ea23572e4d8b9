// The first page: which home a member gets follows the sidebar variant and the role category.
import { Suspense } from "react";
import { isRestrictedCategory, type MemberContext } from "@/api/permissions";
import { sidebarVariant } from "@/shell/nav";
import { useMemberContext } from "@/shell/member-context";
import { pageFor } from "@/shell/pages";
import { registerViewReads, startViewReads } from "@/shell/view-reads";
import { MemberHome } from "./MemberHome";
import { WidgetGrid } from "./WidgetGrid";
import type { HomeKind } from "./rules";
import { startHomeReads } from "./reads";

// Imported with the page (not lazily): the home is the first page after sign-in, and a chunk
// fetched only once the member's role is known would hold every card's reads back.
import AdminHome from "./AdminHome";
import RecruiterHome from "./RecruiterHome";

export function homeKind(m: MemberContext): HomeKind {
  const v = sidebarVariant(m);
  if (v === "admin" || v === "hr" || v === "recruiter") return v;
  return isRestrictedCategory(m.roleCategory) ? "grid" : "member";
}

// Entering home starts every read of the member's home at once; the HR home is the HR dashboard,
// whose reads start as entering its own view starts them.
registerViewReads("home", (entry) => {
  if (!entry.member) return;
  const kind = homeKind(entry.member);
  if (kind === "hr") startViewReads("hr-dashboard", entry);
  else startHomeReads(kind, entry);
});

export default function HomePage() {
  const mc = useMemberContext();
  const kind = mc ? homeKind(mc.member) : "grid";
  const HrDashboard = pageFor("hr-dashboard");
  return (
    <div data-testid="page" data-view="home" data-tour-id="screen-home" data-home={kind} className="min-h-full bg-background">
      <Suspense fallback={<p className="p-6 text-sm text-text-muted">Loading…</p>}>
        {kind === "admin" ? (
          <AdminHome />
        ) : kind === "hr" ? (
          <HrDashboard />
        ) : kind === "recruiter" ? (
          <RecruiterHome />
        ) : kind === "member" ? (
          <MemberHome />
        ) : (
          <WidgetGrid />
        )}
      </Suspense>
    </div>
  );
}
