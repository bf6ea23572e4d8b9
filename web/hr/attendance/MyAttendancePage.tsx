// The page `my-attendance`: My Attendance full-screen under its title.
import MyAttendance from "./MyAttendance";

export default function MyAttendancePage() {
  return (
    <div data-testid="page" data-view="my-attendance" className="h-full overflow-auto p-6">
      <h1 className="mb-4 text-xl font-semibold">My Attendance</h1>
      <MyAttendance />
    </div>
  );
}
