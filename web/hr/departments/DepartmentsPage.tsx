import { CataloguePage } from "./CataloguePage";

export default function DepartmentsPage() {
  return <CataloguePage kind="department" />;
}
