// The page of an area that is not built yet: an empty page inside the layout.
import { LayoutDashboard } from "lucide-react";
import { EmptyState } from "@/ui/misc";
import { useMainStore } from "@/store/main";

export default function EmptyPage() {
  const view = useMainStore((s) => s.activeView);
  return (
    <div data-testid="page" data-view={view} className="h-full">
      <EmptyState icon={<LayoutDashboard size={32} />} title={view} description="Nothing here yet." />
    </div>
  );
}
