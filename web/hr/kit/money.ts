// HR money: Indian digit grouping in the record's currency, INR when it names none.
const formats = new Map<string, Intl.NumberFormat | null>();

function formatFor(currency: string): Intl.NumberFormat | null {
  if (!formats.has(currency)) {
    let f: Intl.NumberFormat | null = null;
    try {
      f = new Intl.NumberFormat("en-IN", { style: "currency", currency, minimumFractionDigits: 2, maximumFractionDigits: 2 });
    } catch {
      // A code Intl refuses is shown as written, beside the grouped number.
    }
    formats.set(currency, f);
  }
  return formats.get(currency)!;
}

export function formatMoney(amount: number, currency?: string | null): string {
  const code = (currency || "INR").trim().toUpperCase();
  const f = formatFor(code);
  if (f) return f.format(amount);
  return `${code} ${new Intl.NumberFormat("en-IN", { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(amount)}`;
}

/** Short money for chart labels and axes: "₹2.4L", one fraction digit at most. */
export function formatCompactMoney(amount: number, currency?: string | null): string {
  const code = (currency || "INR").trim().toUpperCase();
  try {
    return new Intl.NumberFormat("en-IN", { style: "currency", currency: code, notation: "compact", maximumFractionDigits: 1 }).format(amount);
  } catch {
    return `${code} ${new Intl.NumberFormat("en-IN", { notation: "compact", maximumFractionDigits: 1 }).format(amount)}`;
  }
}

/** Whole rupees with Indian grouping ("₹60,889", "-₹200"): the money screens show no fraction digits. */
export const wholeRupees = (amount: number) => formatMoney(Math.round(amount) || 0, "INR").replace(/\.00$/, "");
