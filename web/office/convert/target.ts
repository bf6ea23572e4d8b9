// The document a conversion works on, as the document view hands it over.
import type { DocTarget } from "./keep-source";

export interface ConvertTarget extends DocTarget {
  title(): string;
}
