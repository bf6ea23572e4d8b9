// The `probation` page: the tab's screen under the page header.
import ProbationTab from "./ProbationTab";

export default function ProbationPage() {
  return (
    <div data-testid="page" data-view="probation" className="h-full overflow-auto p-6">
      <h1 className="mb-4 text-xl font-semibold">Probation</h1>
      <ProbationTab />
    </div>
  );
}
