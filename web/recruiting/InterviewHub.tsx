// The interview hub: the tabs a member's permissions allow, over the same bodies as the
// standalone jobs, talent pool and interviews pages.
import { useState } from "react";
import { useMemberContext } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { EmptyState } from "@/ui/misc";
import { DecisionsPanel, EvaluationsPanel, OverviewPanel, TemplatesPanel } from "./HubPanels";
import { InterviewsBody } from "./InterviewsPage";
import { JobsBody } from "./JobsPage";
import { TalentPoolBody } from "./TalentPoolPage";
import { PageFrame, TabRow } from "./ui";

type Tab = "overview" | "jobs" | "candidates" | "sessions" | "evaluations" | "decisions" | "templates";

export default function InterviewHub() {
  const mc = useMemberContext();
  const can = (p: string) => !!mc?.can(p);
  const tabs: Array<[Tab, string, boolean]> = [
    ["overview", "Overview", can("interview.job.view") || can("interview.candidate.view") || can("interview.interview.view")],
    ["jobs", "Job openings", can("interview.job.view")],
    ["candidates", "Candidates", can("interview.candidate.view")],
    ["sessions", "Sessions", can("interview.interview.view")],
    ["evaluations", "Evaluations", can("interview.interview.evaluate")],
    ["decisions", "Decisions", can("interview.decision.view")],
    ["templates", "Templates", can("interview.template.view")],
  ];
  const allowed = tabs.filter(([, , ok]) => ok);
  // The tab the hub was opened at (another page's link) until the member picks one; a new link
  // that names a tab wins again.
  const asked = useMainStore((s) => s.interviewTab);
  const [picked, setPicked] = useState<{ asked: string | null; tab: Tab | null }>({ asked, tab: null });
  const wanted = picked.asked === asked && picked.tab ? picked.tab : asked;
  const tab = allowed.find(([t]) => t === wanted)?.[0] ?? allowed[0]?.[0] ?? null;
  const open = can("interview.access") || !!mc?.hasPermissionPrefix("interview.");
  if (!open) {
    return (
      <div className="p-6">
        <EmptyState title="You don't have access to the interview module" description="Ask an administrator to grant you an interview permission." />
      </div>
    );
  }
  const own = (mc?.scopesFor("interview") ?? []).some((s) => s.scope === "own");
  return (
    <PageFrame testId="interview-hub" title="Interview" subtitle={own ? "Your applications and interview schedule." : "Recruiting and interview management."}>
      {tab ? <TabRow<Tab> label="Interview" tabs={allowed.map(([t, label]) => [t, label])} value={tab} onChange={(t) => setPicked({ asked, tab: t })} /> : null}
      {tab === "overview" ? <OverviewPanel /> : null}
      {tab === "jobs" ? <JobsBody /> : null}
      {tab === "candidates" ? <TalentPoolBody /> : null}
      {tab === "sessions" ? <InterviewsBody /> : null}
      {tab === "evaluations" ? <EvaluationsPanel /> : null}
      {tab === "decisions" ? <DecisionsPanel /> : null}
      {tab === "templates" ? <TemplatesPanel /> : null}
    </PageFrame>
  );
}
