// The `org-chart` page.
export { OrgChartPage as default } from "./OrgChart";
