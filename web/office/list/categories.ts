// Template categories, in the gallery's order.
export const CATEGORIES = [
  "Business",
  "Project Management",
  "HR & Recruitment",
  "Finance",
  "Sales & Marketing",
  "Reports",
  "Presentations",
  "Personal Productivity",
];
