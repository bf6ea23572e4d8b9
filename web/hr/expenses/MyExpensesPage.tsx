// The page `my-expenses`: the caller's own claims and the reviews waiting on them.
import { HrPageFrame, OwnRecord } from "../kit/ui";
import MyExpenses from "./MyExpenses";

export default function MyExpensesPage() {
  return (
    <HrPageFrame view="my-expenses" title="My Expenses">
      <OwnRecord purpose="My Expenses">{() => <MyExpenses />}</OwnRecord>
    </HrPageFrame>
  );
}
