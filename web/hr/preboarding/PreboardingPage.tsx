// The `preboarding` page: the same screen as the hub tab.
import PreboardingScreen from "./PreboardingScreen";

export default function PreboardingPage() {
  return (
    <div data-testid="page" data-view="preboarding" className="h-full overflow-auto p-6">
      <PreboardingScreen />
    </div>
  );
}
