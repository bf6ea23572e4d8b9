// @vitest-environment node
// Contrast of the theme: every text colour the interface puts on a theme colour, in both schemes,
// read from the style sheet itself and from the class lists of the sources.
import { readFileSync, readdirSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { describe, expect, it } from "vitest";

const webDir = join(__dirname, "..");
const css = readFileSync(join(__dirname, "theme.css"), "utf8");

function block(selector: string): Record<string, string> {
  const start = css.indexOf(`${selector} {`);
  const body = css.slice(start, css.indexOf("}", start));
  return Object.fromEntries([...body.matchAll(/--([\w-]+):\s*(#[0-9a-f]+);/gi)].map((m) => [m[1]!, m[2]!.toLowerCase()]));
}
const light = block(":root");
const schemes = { light, dark: { ...light, ...block(":root.dark") } };
type Scheme = keyof typeof schemes;

function rgb(hex: string): [number, number, number] {
  let h = hex.slice(1);
  if (h.length === 3 || h.length === 4) h = [...h].map((c) => c + c).join("");
  return [0, 2, 4].map((i) => parseInt(h.slice(i, i + 2), 16)) as [number, number, number];
}
function luminance(hex: string): number {
  const [r, g, b] = rgb(hex).map((v) => {
    const c = v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  }) as [number, number, number];
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
export function contrast(a: string, b: string): number {
  const [x, y] = [luminance(a), luminance(b)];
  return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05);
}

const FIXED: Record<string, string> = { white: "#ffffff", black: "#000000" };
// A utility colour name (text-text-muted → text-muted, bg-primary → primary) to its value in a scheme.
const colour = (scheme: Scheme, name: string): string | undefined => FIXED[name] ?? schemes[scheme][name];

// A translucent colour (#rrggbbaa) over an opaque one.
function over(top: string, under: string): string {
  if (top.length !== 9) return top;
  const a = parseInt(top.slice(7), 16) / 255;
  const [t, u] = [rgb(top), rgb(under)];
  return (
    "#" +
    t
      .map((v, i) =>
        Math.round(v * a + u[i]! * (1 - a))
          .toString(16)
          .padStart(2, "0"),
      )
      .join("")
  );
}
// The lowest ratio of a text on a background, a translucent one taken over each surface it can lie on.
function ratio(scheme: Scheme, text: string, bg: string): number {
  const back = colour(scheme, bg)!;
  const unders = back.length === 9 ? ["background", "surface", "surface-elevated"].map((s) => colour(scheme, s)!) : [back];
  return Math.min(...unders.map((u) => contrast(over(colour(scheme, text)!, u), over(back, u))));
}

it("computes the ratios of the contrast formula", () => {
  expect(contrast("#ffffff", "#000000")).toBeCloseTo(21, 5);
  expect(contrast("#818cf8", "#ffffff")).toBeCloseTo(2.98, 2);
  expect(contrast("#4f46e5", "#ffffff")).toBeCloseTo(6.29, 2);
});

const SURFACES = ["background", "surface", "surface-elevated"];
// Text the interface draws on the theme's fills: body text on every surface, the accent as link
// text, and the text chosen for each filled colour.
const PAIRS: [text: string, backgrounds: string[]][] = [
  ["text", SURFACES],
  ["text-secondary", SURFACES],
  ["text-muted", ["background", "surface"]],
  ["primary", SURFACES],
  ["error", ["background", "surface"]],
  ["warning-text", SURFACES],
  ["error-text", SURFACES],
  ["mention-text", SURFACES],
  ["on-primary", ["primary", "primary-hover", "unread"]],
  ["white", ["chat-own"]],
  ["on-primary-subtle", ["primary-subtle"]],
  ["text", ["primary-subtle"]],
];

describe.each(Object.keys(schemes) as Scheme[])("the %s scheme", (scheme) => {
  it.each(PAIRS.flatMap(([text, bgs]) => bgs.map((bg) => [text, bg])))("%s on %s reads at 4.5:1 or more", (text, bg) => {
    const [fg, back] = [colour(scheme, text), colour(scheme, bg)];
    expect(fg, `--${text}`).toBeDefined();
    expect(back, `--${bg}`).toBeDefined();
    expect(ratio(scheme, text, bg)).toBeGreaterThanOrEqual(4.5);
  });
});

function sources(dir: string, out: string[] = []): string[] {
  for (const name of readdirSync(dir)) {
    if (name === "node_modules" || name === "dist") continue;
    const p = join(dir, name);
    if (statSync(p).isDirectory()) sources(p, out);
    else if (/\.tsx?$/.test(name) && !/\.test\.tsx?$/.test(name)) out.push(p);
  }
  return out;
}

// Each quoted class list that sets both a theme background and a text colour (without a state
// prefix or an opacity) is one pair the user sees; large bold text may go down to 3:1.
function classPairs(): { where: string; bg: string; text: string; large: boolean }[] {
  const found: { where: string; bg: string; text: string; large: boolean }[] = [];
  for (const file of sources(webDir)) {
    const src = readFileSync(file, "utf8");
    for (const m of src.matchAll(/["'`]([^"'`\n]*)["'`]/g)) {
      const classes = m[1]!.split(/\s+/);
      const bg = classes.find((c) => c.startsWith("bg-") && colour("light", c.slice(3)))?.slice(3);
      const text = classes.find((c) => c.startsWith("text-") && colour("light", c.slice(5).replace(/^text-(?=text)/, "")))?.slice(5);
      if (!bg || !text) continue;
      const line = src.slice(0, m.index).split("\n").length;
      const large = classes.some((c) => /^text-(2xl|[3-9]xl)$/.test(c)) || (classes.some((c) => /^text-(lg|xl)$/.test(c)) && classes.includes("font-bold"));
      found.push({ where: `${relative(webDir, file)}:${line}`, bg, text: text.replace(/^text-(?=text)/, ""), large });
    }
  }
  return found;
}

it("every text colour set on a theme background in the sources reads in both schemes", () => {
  const pairs = classPairs();
  expect(pairs.length).toBeGreaterThan(10);
  const weak = pairs.flatMap((p) =>
    (Object.keys(schemes) as Scheme[]).flatMap((s) => {
      const r = ratio(s, p.text, p.bg);
      return r < (p.large ? 3 : 4.5) ? [`${p.where} (${s}): text-${p.text} on bg-${p.bg} is ${r.toFixed(2)}:1`] : [];
    }),
  );
  expect(weak).toEqual([]);
});

it("text in a state's colour uses the state's text shade, never the fill colour itself", () => {
  const fills = sources(webDir).flatMap((file) =>
    [...readFileSync(file, "utf8").matchAll(/\btext-(success|warning|error|mention)\b(?!-)/g)].map((m) => `${relative(webDir, file)}: ${m[0]}`),
  );
  expect(fills).toEqual([]);
});

it("colour classes name the theme's own colours (a name from another kit draws nothing)", () => {
  const foreign =
    /(?<![\w-])(?:text|bg|border)-(?:muted-foreground|primary-foreground|secondary-foreground|accent-foreground|card-foreground|foreground|muted|card|accent|destructive|popover|input)(?![\w-])/g;
  const found = sources(webDir).flatMap((file) => [...readFileSync(file, "utf8").matchAll(foreign)].map((m) => `${relative(webDir, file)}: ${m[0]}`));
  expect(found).toEqual([]);
});
