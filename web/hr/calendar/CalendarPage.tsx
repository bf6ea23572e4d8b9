// The page `calendar`: the HR calendar under the page header "Calendar".
import CalendarView from "./CalendarView";

export default function CalendarPage() {
  return (
    <div data-testid="page" data-view="calendar" className="h-full overflow-auto p-6">
      <h1 className="mb-4 text-xl font-semibold">Calendar</h1>
      <CalendarView />
    </div>
  );
}
