// The page of an area that is not built yet: an empty page inside the layout, named for its view.
import { EmptyState } from "@/ui/misc";
import { useMainStore } from "@/store/main";
import { viewIcon, viewTitle } from "../view-meta";

export default function EmptyPage() {
  const view = useMainStore((s) => s.activeView);
  const Icon = viewIcon(view);
  return (
    <div data-testid="page" data-view={view} className="flex h-full items-center justify-center">
      <EmptyState icon={<Icon size={32} strokeWidth={1.5} />} title={viewTitle(view)} description="Nothing here yet." />
    </div>
  );
}
