// The page `my-payroll`: My Payroll full-screen under its title.
import MyPayroll from "./MyPayroll";

export default function MyPayrollPage() {
  return (
    <div data-testid="page" data-view="my-payroll" className="h-full overflow-auto p-6">
      <h1 className="mb-4 text-xl font-semibold">My Payroll</h1>
      <MyPayroll />
    </div>
  );
}
