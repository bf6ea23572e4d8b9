// The message markup: code fences, lists, quotes, headings and paragraphs, and inline tokens.
// Pure: the renderer and the composer's overlay both draw from these tokens.

export type Inline =
  | { t: "text"; text: string }
  | { t: "code"; text: string; raw: string }
  | { t: "strong" | "em" | "strongEm" | "strike"; marker: string; children: Inline[] }
  | { t: "link"; label: string; url: string; raw: string }
  | { t: "url"; url: string }
  | { t: "mention"; id: string; raw: string }
  | { t: "atName"; name: string; raw: string };

export type Block =
  | { t: "code"; lang: string; title: string; code: string }
  | { t: "list"; ordered: boolean; items: Inline[][] }
  | { t: "quote"; inline: Inline[] }
  | { t: "heading"; inline: Inline[] }
  | { t: "paragraph"; inline: Inline[] };

const FENCE = "```";
const LANG_LINE = /^([\w+.#-]*)(?:\|(.*))?$/;

/** A code part between fences: "lang|title" on its first line when it looks like one. */
export function codeBlock(part: string): { lang: string; title: string; code: string } {
  const nl = part.indexOf("\n");
  if (nl >= 0) {
    const m = LANG_LINE.exec(part.slice(0, nl));
    if (m) {
      const rest = part.slice(nl + 1);
      return { lang: m[1]!.toLowerCase(), title: (m[2] ?? "").trim(), code: rest.endsWith("\n") ? rest.slice(0, -1) : rest };
    }
  }
  return { lang: "", title: "", code: part };
}

const BULLET = /^[-*+] (.*)$/;
const NUMBERED = /^\d+[.)] (.*)$/;
const QUOTE = /^> ?(.*)$/;
const HEADING = /^#{1,3} (.*)$/;

export function parseMarkup(content: string): Block[] {
  const blocks: Block[] = [];
  content.split(FENCE).forEach((part, i) => {
    if (i % 2 === 1) blocks.push({ t: "code", ...codeBlock(part) });
    else parseLines(part, blocks);
  });
  return blocks;
}

function parseLines(text: string, out: Block[]) {
  let para: string[] = [];
  let list: { ordered: boolean; items: Inline[][] } | null = null;
  const flushPara = () => {
    if (para.length) out.push({ t: "paragraph", inline: parseInline(para.join("\n")) });
    para = [];
  };
  const flushList = () => {
    if (list) out.push({ t: "list", ...list });
    list = null;
  };
  for (const line of text.split("\n")) {
    const bullet = BULLET.exec(line);
    const numbered = bullet ? null : NUMBERED.exec(line);
    if (bullet || numbered) {
      flushPara();
      const ordered = !!numbered;
      if (list && list.ordered !== ordered) flushList();
      list ??= { ordered, items: [] };
      list.items.push(parseInline((bullet ?? numbered)![1]!));
      continue;
    }
    flushList();
    const quote = line.startsWith(">") ? QUOTE.exec(line) : null;
    const heading = HEADING.exec(line);
    if (quote) {
      flushPara();
      out.push({ t: "quote", inline: parseInline(quote[1]!) });
    } else if (heading) {
      flushPara();
      out.push({ t: "heading", inline: parseInline(heading[1]!) });
    } else if (!line.trim()) {
      flushPara();
    } else {
      para.push(line);
    }
  }
  flushPara();
  flushList();
}

const MARKERS = ["***", "**", "~~", "*", "~"] as const;
const KIND: Record<string, "strong" | "em" | "strongEm" | "strike"> = { "***": "strongEm", "**": "strong", "*": "em", "~~": "strike", "~": "strike" };
const URL_START = /^https?:\/\//;
const URL_STOP = /[\s<>"')]/;
const NAME_CHAR = /[A-Za-z0-9_.-]/;

/** The end of a bare URL: before blank, <, >, quotes or ")", then trailing punctuation dropped. */
export function urlAt(text: string, i: number): string {
  let j = i;
  while (j < text.length && !URL_STOP.test(text[j]!)) j++;
  let url = text.slice(i, j);
  url = url.replace(/[.,;:!?]+$/, "");
  return url;
}

/** The first URL of a text (for the link preview), or null. */
export function firstUrl(text: string): string | null {
  const m = /https?:\/\//.exec(text);
  if (!m) return null;
  const url = urlAt(text, m.index);
  return URL_START.test(url) && url.length > url.indexOf("//") + 2 ? url : null;
}

// Where a marker opened at `from` closes, or -1. A single-character marker closes only at a
// character that is not doubled and never across a line break; content is never empty.
function closing(text: string, marker: string, from: number): number {
  if (marker.length === 1) {
    for (let j = from + 1; j < text.length; j++) {
      const c = text[j]!;
      if (c === "\n") return -1;
      if (c === marker && text[j + 1] !== marker && text[j - 1] !== marker) return j;
    }
    return -1;
  }
  const j = text.indexOf(marker, from + 1);
  return j;
}

const LINK = /\[([^\]\n]+)\]\((https?:\/\/[^\s)]+)\)/y;
const MENTION = /<@([A-Za-z0-9_-]+)>/y;
const AT_NAME = /@([A-Za-z0-9_.-]+)/y;

// A sticky match at i, without copying the rest of the text (the composer parses on every key).
function at(re: RegExp, text: string, i: number): RegExpExecArray | null {
  re.lastIndex = i;
  return re.exec(text);
}

export function parseInline(text: string): Inline[] {
  const out: Inline[] = [];
  let buf = "";
  const push = (tok: Inline) => {
    if (buf) out.push({ t: "text", text: buf });
    buf = "";
    out.push(tok);
  };
  let i = 0;
  while (i < text.length) {
    const c = text[i]!;
    if (c === "`") {
      const end = text.indexOf("`", i + 1);
      if (end > i + 1 && !text.slice(i + 1, end).includes("\n")) {
        push({ t: "code", text: text.slice(i + 1, end), raw: text.slice(i, end + 1) });
        i = end + 1;
        continue;
      }
    }
    if (c === "*" || c === "~") {
      const marker = MARKERS.find((m) => text.startsWith(m, i))!;
      const start = i + marker.length;
      const end = closing(text, marker, start - 1);
      if (end > start) {
        push({ t: KIND[marker]!, marker, children: parseInline(text.slice(start, end)) });
        i = end + marker.length;
        continue;
      }
      buf += marker;
      i += marker.length;
      continue;
    }
    if (c === "[") {
      const m = at(LINK, text, i);
      if (m) {
        push({ t: "link", label: m[1]!, url: m[2]!, raw: m[0] });
        i += m[0].length;
        continue;
      }
    }
    if (c === "h" && (text.startsWith("http://", i) || text.startsWith("https://", i))) {
      const url = urlAt(text, i);
      if (url.length > url.indexOf("//") + 2) {
        push({ t: "url", url });
        i += url.length;
        continue;
      }
    }
    if (c === "<") {
      const m = at(MENTION, text, i);
      if (m) {
        push({ t: "mention", id: m[1]!, raw: m[0] });
        i += m[0].length;
        continue;
      }
    }
    if (c === "@" && (i === 0 || !NAME_CHAR.test(text[i - 1]!))) {
      const m = at(AT_NAME, text, i);
      if (m) {
        push({ t: "atName", name: m[1]!, raw: m[0] });
        i += m[0].length;
        continue;
      }
    }
    buf += c;
    i++;
  }
  if (buf) out.push({ t: "text", text: buf });
  return out;
}

/** The plain text of inline tokens (markers dropped), e.g. for previews. */
export function inlineText(tokens: Inline[], nameOf: (id: string) => string | undefined = () => undefined): string {
  return tokens
    .map((t) => {
      switch (t.t) {
        case "text":
        case "code":
          return t.text;
        case "link":
          return t.label;
        case "url":
          return t.url;
        case "mention":
          return "@" + (nameOf(t.id) ?? t.id);
        case "atName":
          return t.raw;
        default:
          return inlineText(t.children, nameOf);
      }
    })
    .join("");
}
