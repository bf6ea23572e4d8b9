// The page `expenses`: HR's expenses view.
import { HrPageFrame } from "../kit/ui";
import ExpensesView from "./ExpensesView";

export default function ExpensesPage() {
  return (
    <HrPageFrame view="expenses" title="Expenses">
      <ExpensesView />
    </HrPageFrame>
  );
}
