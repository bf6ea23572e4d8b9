// The page runs under a policy that allows only the boot style element's nonce for <style>
// elements. Libraries that add their own <style> (the scroll lock of dialogs, menus and popovers
// reads it through get-nonce; Radix's scroll area and select take a `nonce` prop) must carry the
// same nonce, or the browser refuses their styles and logs a violation.
import { setNonce } from "get-nonce";

let cached: string | undefined;

/** The nonce of the boot document's style element ("" outside a served page). */
export function styleNonce(doc: Document = document): string {
  if (cached !== undefined) return cached;
  // The browser hides the attribute's value once the element is parsed; the property keeps it.
  const el = doc.querySelector<HTMLStyleElement>("style[nonce]");
  const nonce = el?.nonce || el?.getAttribute("nonce") || "";
  if (nonce) cached = nonce;
  return nonce;
}

/** Hands the page's nonce to every library that injects styles. Call before the first render. */
export function installStyleNonce(doc: Document = document): string {
  const nonce = styleNonce(doc);
  if (nonce) setNonce(nonce);
  return nonce;
}

/** For tests: forget the cached nonce. */
export function resetStyleNonce(): void {
  cached = undefined;
}
