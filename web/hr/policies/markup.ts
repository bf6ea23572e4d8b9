// The restricted policy markup: the normaliser that turns whatever the editor holds (pastes included)
// into it, its plain text, and the tokenizer that reads it into blocks of runs for drawing. Policy text
// is shown from that model only, never as markup, so nothing in a body can run or style the page.
import { isAllowedLink } from "@/ui/rich-text/link";

export type Align = "center" | "right" | "justify";

const BLOCK_TAGS = new Set(["P", "DIV", "H1", "H2", "H3", "H4", "H5", "H6", "UL", "OL", "LI", "HR", "BLOCKQUOTE", "PRE", "TABLE"]);
const ALIGNS = new Set<string>(["center", "right", "justify"]);

const escapeText = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const escapeAttr = (s: string) => escapeText(s).replace(/"/g, "&quot;");

const hex2 = (n: number) =>
  Math.max(0, Math.min(255, Math.round(n)))
    .toString(16)
    .padStart(2, "0");

/** "#rrggbb"-style lower-case hex from a hex of 3 to 8 digits or rgb()/rgba(); null for anything else. */
export function normaliseColor(raw: string | null | undefined): string | null {
  const v = (raw ?? "").trim().toLowerCase();
  if (/^#[0-9a-f]{3,8}$/.test(v)) return v;
  const m = v.match(/^rgba?\(\s*([\d.]+)\s*[, ]\s*([\d.]+)\s*[, ]\s*([\d.]+)\s*(?:[,/]\s*[\d.%]+\s*)?\)$/);
  return m ? `#${hex2(Number(m[1]))}${hex2(Number(m[2]))}${hex2(Number(m[3]))}` : null;
}

/**
 * Style attributes renamed to `data-style` before any parse: the page's content policy refuses inline
 * styles in every document it makes, parsed ones included, so their declarations are read as text.
 */
export const inertStyles = (html: string) => html.replace(/<[a-z][^<>]*>/gi, (tag) => tag.replace(/(\s)style(\s*=)/gi, "$1data-style$2"));

/** One declaration of an element's (renamed) style attribute, lower-cased; null when absent. */
function declared(el: Element, property: string): string | null {
  for (const part of (el.getAttribute("data-style") ?? "").split(";")) {
    const at = part.indexOf(":");
    if (at > 0 && part.slice(0, at).trim().toLowerCase() === property)
      return part
        .slice(at + 1)
        .trim()
        .toLowerCase();
  }
  return null;
}

function colorOf(el: Element): string | null {
  return normaliseColor(el.getAttribute("data-color") || declared(el, "color") || (el.tagName === "FONT" ? el.getAttribute("color") : null));
}

function alignOf(el: Element): Align | null {
  const a = (el.getAttribute("data-align") || declared(el, "text-align") || "").toLowerCase();
  return ALIGNS.has(a) ? (a as Align) : null;
}

interface Inline {
  color: string | null;
  href: string | null;
}

const WRAP: Record<string, string> = { B: "b", STRONG: "b", I: "i", EM: "i", U: "u", INS: "u", S: "s", STRIKE: "s", DEL: "s" };

/** The inline content of a node in the restricted markup; nested blocks are separated by newlines. */
function inline(node: Node, around: Inline): string {
  if (node.nodeType === 3) return escapeText(node.textContent ?? "");
  if (node.nodeType !== 1) return "";
  const el = node as Element;
  const tag = el.tagName;
  if (tag === "BR") return "\n";
  if (tag === "HR") return "";
  const here: Inline = { ...around };
  let open = "";
  let close = "";
  const color = colorOf(el);
  if (color && color !== around.color) {
    open += `<font color="${color}">`;
    close = "</font>" + close;
    here.color = color;
  }
  if (tag === "A") {
    const href = el.getAttribute("href")?.trim() ?? "";
    if (href && isAllowedLink(href) && href !== around.href) {
      open += `<a href="${escapeAttr(href)}">`;
      close = "</a>" + close;
      here.href = href;
    }
  }
  const wrap = WRAP[tag];
  if (wrap) {
    open += `<${wrap}>`;
    close = `</${wrap}>` + close;
  }
  let body = "";
  let lastBlock = false;
  for (const child of Array.from(el.childNodes)) {
    const isBlock = child.nodeType === 1 && BLOCK_TAGS.has((child as Element).tagName);
    const part = inline(child, here);
    if (isBlock && body && !body.endsWith("\n")) body += "\n";
    else if (!isBlock && lastBlock && part.trim() && !body.endsWith("\n")) body += "\n";
    body += part;
    lastBlock = isBlock;
  }
  return body ? open + body + close : "";
}

const none: Inline = { color: null, href: null };
const alignAttr = (el: Element) => {
  const a = alignOf(el);
  return a ? ` style="text-align: ${a}"` : "";
};
const hasBlocks = (el: Element) => Array.from(el.children).some((c) => BLOCK_TAGS.has(c.tagName));

function rows(table: Element): Element[] {
  const out: Element[] = [];
  for (const c of Array.from(table.children)) {
    if (c.tagName === "TR") out.push(c);
    else if (c.tagName === "THEAD" || c.tagName === "TBODY" || c.tagName === "TFOOT") out.push(...Array.from(c.children).filter((r) => r.tagName === "TR"));
  }
  return out;
}

function block(el: Element, out: string[]): void {
  const tag = el.tagName;
  switch (tag) {
    case "P":
      out.push(`<p${alignAttr(el)}>${inline(el, none)}</p>`);
      return;
    case "H1":
    case "H2":
      out.push(`<h2${alignAttr(el)}>${inline(el, none)}</h2>`);
      return;
    case "H3":
    case "H4":
    case "H5":
    case "H6":
      out.push(`<h3${alignAttr(el)}>${inline(el, none)}</h3>`);
      return;
    case "BLOCKQUOTE":
      out.push(`<blockquote${alignAttr(el)}>${inline(el, none)}</blockquote>`);
      return;
    case "HR":
      out.push("<hr>");
      return;
    case "UL":
    case "OL": {
      const t = tag.toLowerCase();
      const items: string[] = [];
      for (const c of Array.from(el.childNodes)) {
        if (c.nodeType === 1 && (c as Element).tagName === "LI") items.push(`<li>${inline(c, none)}</li>`);
        else if (c.nodeType === 3 && c.textContent?.trim()) items.push(`<li>${escapeText(c.textContent.trim())}</li>`);
        else if (c.nodeType === 1 && (c as Element).tagName !== "LI") {
          const text = inline(c, none);
          if (text.trim()) items.push(`<li>${text}</li>`);
        }
      }
      out.push(`<${t}>${items.join("")}</${t}>`);
      return;
    }
    case "TABLE": {
      const body = rows(el)
        .map((r) => {
          const cells = Array.from(r.children)
            .filter((c) => c.tagName === "TD" || c.tagName === "TH")
            .map((c) => {
              const t = c.tagName.toLowerCase();
              return `<${t}>${inline(c, none)}</${t}>`;
            });
          return `<tr>${cells.join("")}</tr>`;
        })
        .join("");
      out.push(`<table>${body}</table>`);
      return;
    }
    default:
      if (hasBlocks(el)) topLevel(el, out);
      else {
        const text = inline(el, none);
        if (text.trim()) out.push(`<p${alignAttr(el)}>${text}</p>`);
      }
  }
}

function topLevel(parent: Node, out: string[]): void {
  // Runs of inline nodes between blocks become one paragraph.
  let pending = "";
  const flush = () => {
    if (pending.replace(/<[^>]*>/g, "").trim()) out.push(`<p>${pending}</p>`);
    pending = "";
  };
  for (const child of Array.from(parent.childNodes)) {
    if (child.nodeType === 1 && (BLOCK_TAGS.has((child as Element).tagName) || hasBlocks(child as Element))) {
      flush();
      block(child as Element, out);
    } else pending += inline(child, none);
  }
  flush();
}

/** The editor's HTML (or a paste) as the restricted policy markup. */
export function normalisePolicyHtml(html: string): string {
  const doc = new DOMParser().parseFromString(`<!doctype html><body>${inertStyles(html)}</body>`, "text/html");
  const out: string[] = [];
  topLevel(doc.body, out);
  return out.join("");
}

/** The stored markup in the editor's own form: colours and alignment as data attributes, never styles. */
export function markupForEditor(body: string): string {
  if (!body.includes("<"))
    return body
      .split(/\n/)
      .map((l) => `<p>${escapeText(l)}</p>`)
      .join("");
  return body
    .replace(/<font color="(#[0-9a-f]{3,8})">/g, '<span data-color="$1">')
    .replace(/<\/font>/g, "</span>")
    .replace(/ style="text-align: (center|right|justify)"/g, ' data-align="$1"');
}

const NAMED: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'", nbsp: "\u00a0", "#39": "'" };

export function decodeEntities(s: string): string {
  return s.replace(/&(#x[0-9a-f]+|#\d+|[a-z]+);/gi, (m, name: string) => {
    const n = name.toLowerCase();
    if (n.startsWith("#x")) return safeCodePoint(parseInt(n.slice(2), 16)) ?? m;
    if (n.startsWith("#")) return safeCodePoint(Number(n.slice(1))) ?? m;
    return NAMED[n] ?? m;
  });
}

function safeCodePoint(n: number): string | null {
  return Number.isInteger(n) && n > 0 && n <= 0x10ffff ? String.fromCodePoint(n) : null;
}

export const RULE_LINE = "─".repeat(20);

/** The plain text of a body: previews, the word count, the first line in tables. */
export function policyPlainText(body: string): string {
  if (!body.includes("<")) return body;
  const text = body
    .replace(/<hr\s*\/?>/gi, `${RULE_LINE}\n`)
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<li(\s[^>]*)?>/gi, "\n• ")
    .replace(/<\/(td|th)>/gi, " ")
    .replace(/<\/(tr|p|h[1-6]|blockquote|ul|ol|table|div|pre)>/gi, "\n")
    .replace(/<[^>]*>/g, "");
  return decodeEntities(text)
    .replace(/[ \t\u00a0]+\n/g, "\n")
    .replace(/\n{3,}/g, "\n\n")
    .trim();
}

export const wordCount = (body: string) =>
  policyPlainText(body)
    .split(/\s+/)
    .filter((w) => w && w !== RULE_LINE).length;

/** The first non-empty line of a body's plain text. */
export const firstLine = (body: string | null | undefined) =>
  policyPlainText(body ?? "")
    .split("\n")
    .map((l) => l.trim())
    .find((l) => l) ?? "";

// The drawing model.

export interface Run {
  text: string;
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  strike?: boolean;
  color?: string;
  href?: string;
}

export type Block =
  | { kind: "p" | "h2" | "h3" | "quote"; align: Align | null; runs: Run[] }
  | { kind: "list"; ordered: boolean; items: Run[][] }
  | { kind: "table"; rows: Array<Array<{ header: boolean; runs: Run[] }>> }
  | { kind: "rule" };

const TOKEN = /<(\/?)([a-zA-Z][a-zA-Z0-9]*)([^>]*)>|([^<]+)/g;
const HEX = /^#[0-9a-f]{3,8}$/i;

function attr(attrs: string, name: string): string | null {
  const m = attrs.match(new RegExp(`\\b${name}\\s*=\\s*"([^"]*)"`, "i")) ?? attrs.match(new RegExp(`\\b${name}\\s*=\\s*'([^']*)'`, "i"));
  return m ? decodeEntities(m[1]!) : null;
}

/** Reads a markup body into blocks; anything it does not know is left out, its text kept. */
export function tokenizePolicy(body: string): Block[] {
  const blocks: Block[] = [];
  type Fmt = { tag: string; set: Partial<Run> };
  let fmt: Fmt[] = [];
  let runs: Run[] | null = null;
  let current: Block | null = null;
  let row: Array<{ header: boolean; runs: Run[] }> | null = null;
  const style = (): Partial<Run> => Object.assign({}, ...fmt.map((f) => f.set));
  const target = (): Run[] => {
    if (runs) return runs;
    // Text outside any block makes a paragraph.
    const p: Block = { kind: "p", align: null, runs: [] };
    blocks.push(p);
    current = p;
    return (runs = p.runs);
  };
  const push = (text: string) => {
    if (!text) return;
    const into = target();
    const s = style();
    const last = into[into.length - 1];
    const same = last && (["bold", "italic", "underline", "strike", "color", "href"] as const).every((k) => last[k] === s[k]);
    if (same) last.text += text;
    else into.push({ text, ...s });
  };
  const alignIn = (attrs: string): Align | null => {
    const a = attr(attrs, "style")
      ?.match(/text-align:\s*(center|right|justify)/i)?.[1]
      ?.toLowerCase();
    return (a as Align | undefined) ?? null;
  };
  for (const m of body.matchAll(TOKEN)) {
    const [, slash, rawTag, attrs = "", text] = m;
    if (text !== undefined) {
      const t = decodeEntities(text);
      // Whitespace between block tags is layout, not text.
      if (runs || t.trim()) push(t);
      continue;
    }
    const tag = rawTag!.toLowerCase();
    const closing = slash === "/";
    const endBlock = () => {
      runs = null;
      current = null;
      fmt = [];
    };
    switch (tag) {
      case "p":
      case "h2":
      case "h3":
      case "blockquote":
        if (closing) endBlock();
        else {
          const b: Block = { kind: tag === "blockquote" ? "quote" : (tag as "p" | "h2" | "h3"), align: alignIn(attrs), runs: [] };
          blocks.push(b);
          current = b;
          runs = b.runs;
        }
        break;
      case "hr":
        blocks.push({ kind: "rule" });
        endBlock();
        break;
      case "ul":
      case "ol":
        if (closing) endBlock();
        else {
          current = { kind: "list", ordered: tag === "ol", items: [] };
          blocks.push(current);
          runs = null;
        }
        break;
      case "li":
        if (!closing && current && (current as Block).kind === "list") {
          const items = (current as Extract<Block, { kind: "list" }>).items;
          items.push([]);
          runs = items[items.length - 1]!;
        } else if (closing) runs = null;
        break;
      case "table":
        if (closing) endBlock();
        else {
          current = { kind: "table", rows: [] };
          blocks.push(current);
          runs = null;
        }
        break;
      case "tr":
        if (!closing && current && (current as Block).kind === "table") {
          row = [];
          (current as Extract<Block, { kind: "table" }>).rows.push(row);
        } else if (closing) row = null;
        break;
      case "td":
      case "th":
        if (!closing && row) {
          const cell = { header: tag === "th", runs: [] as Run[] };
          row.push(cell);
          runs = cell.runs;
        } else if (closing) runs = null;
        break;
      case "br":
        push("\n");
        break;
      case "b":
      case "i":
      case "u":
      case "s":
      case "font":
      case "a": {
        if (closing) {
          const at = fmt.map((f) => f.tag).lastIndexOf(tag);
          if (at >= 0) fmt.splice(at, 1);
          break;
        }
        const set: Partial<Run> = {};
        if (tag === "b") set.bold = true;
        if (tag === "i") set.italic = true;
        if (tag === "u") set.underline = true;
        if (tag === "s") set.strike = true;
        if (tag === "font") {
          const c = attr(attrs, "color");
          if (c && HEX.test(c)) set.color = c;
        }
        if (tag === "a") {
          const h = attr(attrs, "href");
          if (h && isAllowedLink(h)) set.href = h;
        }
        fmt.push({ tag, set });
        break;
      }
      default:
        break;
    }
  }
  return blocks;
}
