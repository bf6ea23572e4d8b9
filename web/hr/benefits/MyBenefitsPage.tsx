// The page `my-benefits`: My Benefits full-screen under its title.
import MyBenefits from "./MyBenefits";

export default function MyBenefitsPage() {
  return (
    <div data-testid="page" data-view="my-benefits" className="h-full overflow-auto p-6">
      <h1 className="mb-4 text-xl font-semibold">My Benefits</h1>
      <MyBenefits />
    </div>
  );
}
