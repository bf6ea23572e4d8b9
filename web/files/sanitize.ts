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

// Received mail: the document profile plus what mail brings. Media never play; images load only when
// embedded or on the message's own attachment path (the view fetches those itself, so the markup
// keeps no address to load); any other image is a placeholder with its alt text, so opening a mail
// tells no sender it was read. Style attributes are kept as values applied through the element's
// style object (the policy refuses them as markup), minus anything that loads (url(), image-set())
// or escapes the mail's box (fixed or sticky positioning).
const MAIL_FORBID_TAGS = [...FORBID_TAGS, "track", "picture"];
const MAIL_CONFIG = {
  ...CONFIG,
  FORBID_TAGS: MAIL_FORBID_TAGS,
  FORBID_ATTR: [...CONFIG.FORBID_ATTR, "poster", "srcdoc", "target"],
};
const STYLE_KEPT = "data-removed-style";
/** Set on an image kept for the view to load from the message's attachment path. */
export const MAIL_ATTACHMENT_ATTR = "data-mail-attachment";
/** Class of the placeholder that replaces an image the mail would load from elsewhere. */
export const MAIL_IMAGE_PLACEHOLDER = "mail-image-placeholder";

let mailPurifier: DOMPurify | null = null;
let mailAttachmentPath = "";

function mailInstance(): DOMPurify {
  if (mailPurifier) return mailPurifier;
  const p = createDOMPurify(window);
  p.addHook("uponSanitizeAttribute", (_node, data) => {
    if (data.attrName === STYLE_KEPT) data.forceKeepAttr = true;
  });
  p.addHook("afterSanitizeAttributes", (node) => {
    const el = node as Element;
    if (el.tagName === "A") {
      const href = el.getAttribute("href") ?? "";
      if (!SAFE_LINK.test(href.trim())) el.removeAttribute("href");
      el.removeAttribute("ping");
    } else if (el.tagName === "IMG") {
      const src = (el.getAttribute("src") ?? "").trim();
      if (EMBEDDED_IMAGE.test(src)) return;
      el.removeAttribute("src");
      if (mailAttachmentPath && src.startsWith(mailAttachmentPath) && !src.slice(mailAttachmentPath.length).includes("/")) {
        el.setAttribute(MAIL_ATTACHMENT_ATTR, src);
        return;
      }
      const holder = el.ownerDocument.createElement("span");
      holder.className = MAIL_IMAGE_PLACEHOLDER;
      holder.textContent = el.getAttribute("alt") || "[image]";
      el.replaceWith(holder);
    }
  });
  mailPurifier = p;
  return p;
}

const LOADS = /url\(|image-set\(/i;
const ESCAPES = /^(fixed|sticky)$/i;
let scratch: HTMLElement | null = null;

/** Applies a style attribute's value through the style object, without what loads or escapes. */
export function applyMailStyle(el: HTMLElement, value: string): void {
  scratch ??= document.createElement("div");
  scratch.style.cssText = value;
  for (let i = 0; i < scratch.style.length; i++) {
    const name = scratch.style.item(i);
    const v = scratch.style.getPropertyValue(name);
    if (LOADS.test(v) || (name === "position" && ESCAPES.test(v.trim()))) continue;
    el.style.setProperty(name, v, scratch.style.getPropertyPriority(name));
  }
  scratch.style.cssText = "";
}

/**
 * A received mail's HTML as nodes of the current document. `attachmentPath` is the message's own
 * attachment path ("/api/email/messages/{id}/attachments/"); images there are marked for the view.
 */
export function sanitizeMailToFragment(html: string, attachmentPath: string): DocumentFragment {
  mailAttachmentPath = attachmentPath;
  try {
    const frag = mailInstance().sanitize(neutralizeMarkup(html), { ...MAIL_CONFIG, RETURN_DOM_FRAGMENT: true }) as unknown as DocumentFragment;
    for (const el of frag.querySelectorAll<HTMLElement>(`[${STYLE_KEPT}]`)) {
      applyMailStyle(el, el.getAttribute(STYLE_KEPT) ?? "");
      el.removeAttribute(STYLE_KEPT);
    }
    return frag;
  } finally {
    mailAttachmentPath = "";
  }
}

/**
 * The text of markup, read in an inert document (nothing loads or runs there); what the renamed
 * elements held (script and style text) is not text of the markup.
 */
export function htmlToText(html: string): string {
  const doc = new DOMParser().parseFromString(neutralizeMarkup(html), "text/html");
  for (const el of doc.querySelectorAll(RENAMED.map((t) => "x-removed-" + t).join(","))) el.remove();
  return doc.body.textContent ?? "";
}

/** The href a click on a kept link opens, or null for anything else. */
export function openableHref(target: EventTarget | null): string | null {
  const a = (target as Element | null)?.closest?.("a[href]");
  const href = a?.getAttribute("href") ?? "";
  return SAFE_LINK.test(href) ? href : null;
}
