// The page `career`: the career view, which draws its own header.
import CareerView from "./CareerView";

export default function CareerPage() {
  return (
    <div data-testid="page" data-view="career" className="h-full overflow-auto p-6">
      <CareerView />
    </div>
  );
}
