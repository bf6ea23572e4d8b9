// The page `expenses`: HR's expenses view, which draws its own header.
import { HrPageFrame } from "../kit/ui";
import ExpensesView from "./ExpensesView";

export default function ExpensesPage() {
  return (
    <HrPageFrame view="expenses">
      <ExpensesView />
    </HrPageFrame>
  );
}
