// Rendered HTML and DOCX are outside input shown in the app's own origin. Everything that could run,
// navigate, post, frame or restyle the page is removed: scripts, handlers, forms, frames, <base>,
// <meta>, style elements and attributes (the policy would refuse them and report it). Images stay
// only when embedded (data:, as the DOCX converter writes them); a remote image becomes its alt
// text. Links stay only when absolute http, https or mailto; the view opens them through the
// system's opener, since a relative link would navigate the app window away from the interface.
import createDOMPurify, { type DOMPurify } from "dompurify";

const SAFE_LINK = /^(https?:|mailto:)/i;
const EMBEDDED_IMAGE = /^data:image\/(png|jpe?g|gif|webp|bmp|svg\+xml);/i;

const FORBID_TAGS = [
  "script",
  "style",
  "link",
  "meta",
  "base",
  "form",
  "input",
  "button",
  "select",
  "option",
  "textarea",
  "iframe",
  "frame",
  "frameset",
  "object",
  "embed",
  "applet",
  "noscript",
  "template",
  "svg",
  "math",
  "video",
  "audio",
  "source",
];

let purifier: DOMPurify | null = null;

// A private instance: hooks added here must not change how other areas sanitise.
function instance(): DOMPurify {
  if (purifier) return purifier;
  const p = createDOMPurify(window);
  p.addHook("afterSanitizeAttributes", (node) => {
    const el = node as Element;
    if (el.tagName === "A") {
      const href = el.getAttribute("href") ?? "";
      if (!SAFE_LINK.test(href.trim())) el.removeAttribute("href");
      el.removeAttribute("target");
      el.removeAttribute("ping");
    } else if (el.tagName === "IMG") {
      const src = el.getAttribute("src") ?? "";
      el.removeAttribute("srcset");
      if (!EMBEDDED_IMAGE.test(src.trim())) {
        const alt = el.getAttribute("alt") ?? "";
        el.replaceWith(el.ownerDocument.createTextNode(alt));
      }
    }
  });
  purifier = p;
  return p;
}

const RENAMED = ["base", "style", "script", "meta", "link", "iframe", "frame", "object", "embed"];

const CONFIG = {
  FORBID_TAGS,
  // The elements renamed before parsing lose their content with them (script and style text).
  ADD_FORBID_CONTENTS: RENAMED.map((t) => "x-removed-" + t),
  FORBID_ATTR: ["style", "srcset", "action", "formaction", "background", "ping"],
  ALLOW_DATA_ATTR: false,
  WHOLE_DOCUMENT: false,
};

// The browser checks the page's policy while it merely parses markup (even into a detached
// document): handler and style attributes, <base> and style elements are reported as violations
// although nothing runs. Renaming them before the parse keeps the console quiet; the sanitiser
// still removes whatever this textual pass misses.
const TAG = /<(\/?)([a-zA-Z][\w:-]*)((?:[^>"']|"[^"]*"|'[^']*')*)>/g;
const RISKY_TAGS = new Set(RENAMED);
const VOID = new Set(["base", "meta", "link", "embed"]);
const RISKY_ATTR = /(\s)(on[\w-]*|style|srcset|background)(\s*=)/gi;

export function neutralizeMarkup(html: string): string {
  return html.replace(TAG, (_m, close: string, name: string, attrs: string) => {
    const lower = name.toLowerCase();
    const tag = RISKY_TAGS.has(lower) ? "x-removed-" + lower : name;
    const out = `<${close}${tag}${attrs.replace(RISKY_ATTR, "$1data-removed-$2$3")}>`;
    // Void elements have no end tag; the renamed ones need one, or they would swallow what follows.
    return VOID.has(lower) && !close ? out + `</${tag}>` : out;
  });
}

/** The sanitised content as nodes of the current document (never a markup string). */
export function sanitizeToFragment(html: string): DocumentFragment {
  return instance().sanitize(neutralizeMarkup(html), { ...CONFIG, RETURN_DOM_FRAGMENT: true }) as unknown as DocumentFragment;
}

/** The sanitised markup, for tests and for callers that only inspect it. */
export function sanitizeToString(html: string): string {
  return instance().sanitize(neutralizeMarkup(html), { ...CONFIG }) as unknown as string;
}

/** The href a click on a kept link opens, or null for anything else. */
export function openableHref(target: EventTarget | null): string | null {
  const a = (target as Element | null)?.closest?.("a[href]");
  const href = a?.getAttribute("href") ?? "";
  return SAFE_LINK.test(href) ? href : null;
}
