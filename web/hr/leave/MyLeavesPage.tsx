// The page `my-leaves`: My Leaves full-screen under its title.
import MyLeaves from "./MyLeaves";

export default function MyLeavesPage() {
  return (
    <div data-testid="page" data-view="my-leaves" className="h-full overflow-auto p-6">
      <h1 className="mb-4 text-xl font-semibold">My Leaves</h1>
      <MyLeaves />
    </div>
  );
}
