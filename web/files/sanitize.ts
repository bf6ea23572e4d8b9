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
  "script", "style", "link", "meta", "base", "form", "input", "button", "select", "option", "textarea",
  "iframe", "frame", "frameset", "object", "embed", "applet", "noscript", "template", "svg", "math", "video", "audio", "source",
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

const CONFIG = {
  FORBID_TAGS,
  FORBID_ATTR: ["style", "srcset", "action", "formaction", "background", "ping"],
  ALLOW_DATA_ATTR: false,
  WHOLE_DOCUMENT: false,
};

/** The sanitised content as nodes of the current document (never a markup string). */
export function sanitizeToFragment(html: string): DocumentFragment {
  return instance().sanitize(html, { ...CONFIG, RETURN_DOM_FRAGMENT: true }) as unknown as DocumentFragment;
}

/** The sanitised markup, for tests and for callers that only inspect it. */
export function sanitizeToString(html: string): string {
  return instance().sanitize(html, { ...CONFIG }) as unknown as string;
}

/** The href a click on a kept link opens, or null for anything else. */
export function openableHref(target: EventTarget | null): string | null {
  const a = (target as Element | null)?.closest?.("a[href]");
  const href = a?.getAttribute("href") ?? "";
  return SAFE_LINK.test(href) ? href : null;
}
