import { CataloguePage } from "./CataloguePage";

export default function DesignationsPage() {
  return <CataloguePage kind="designation" />;
}
