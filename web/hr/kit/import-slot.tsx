// "Import CSV": the quick import's button, filled by the import module when it registers; nothing is
// shown until then.
import type { ComponentType } from "react";

let filler: ComponentType | null = null;

export function registerImportButton(c: ComponentType): void {
  filler = c;
}

export function ImportSlot() {
  const C = filler;
  return C ? <C /> : null;
}
