// Reference shifting for copies and fills: relative parts move, "$" parts stay, quoted text is left
// alone, and a reference pushed off the grid becomes #REF!.
import { colIndex, colName, GRID_COLS, GRID_ROWS } from "../formula/refs";

const REF = /(?<![A-Za-z0-9_.$])(\$?)([A-Za-z]{1,3})(\$?)(\d{1,6})(?![A-Za-z0-9_(])/g;

function shiftPart(part: string, dr: number, dc: number): string {
  return part.replace(REF, (m, absC: string, letters: string, absR: string, digits: string) => {
    const c = absC ? colIndex(letters) : colIndex(letters) + dc;
    const r = absR ? Number(digits) - 1 : Number(digits) - 1 + dr;
    if (!dr && !dc) return m;
    if (r < 0 || r >= GRID_ROWS || c < 0 || c >= GRID_COLS) return "#REF!";
    return `${absC}${colName(c)}${absR}${r + 1}`;
  });
}

/** Shifts the references of a formula text ("=…") by rows and columns; other text is returned as is. */
export function shiftFormula(text: string, dr: number, dc: number): string {
  if (!text.startsWith("=") || (!dr && !dc)) return text;
  // Double-quoted texts and single-quoted sheet names are copied untouched.
  let out = "";
  let plain = "";
  for (let i = 0; i < text.length;) {
    const q = text[i];
    if (q === '"' || q === "'") {
      out += shiftPart(plain, dr, dc);
      plain = "";
      let j = i + 1;
      while (j < text.length) {
        if (text[j] === q) {
          if (text[j + 1] === q) {
            j += 2;
            continue;
          }
          j++;
          break;
        }
        j++;
      }
      out += text.slice(i, j);
      i = j;
      continue;
    }
    plain += q;
    i++;
  }
  return out + shiftPart(plain, dr, dc);
}
