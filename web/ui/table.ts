// Classes for a data table that must stay readable in a narrow window: every cell keeps a gap
// before the next (the last has none to keep), and a heading never breaks inside itself.
export const TABLE_GAPS = "[&_td:not(:last-child)]:pr-3 [&_th]:whitespace-nowrap [&_th:not(:last-child)]:pr-3";
