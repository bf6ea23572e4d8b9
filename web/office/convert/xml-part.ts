// Parts of office packages as XML documents. The package formats allow no document type
// declaration, so a part that carries one is refused before any parser sees it: its entities could
// expand a few hundred bytes into gigabytes, and the web view's parser marks any failure with a
// styled element that the served policy blocks.
const DTD = /<!DOCTYPE|<!ENTITY/i;

/** The parsed part, or null when it declares a document type or does not parse. */
export function parsePackageXml(text: string): Document | null {
  if (DTD.test(text)) return null;
  const doc = new DOMParser().parseFromString(text, "application/xml");
  return doc.getElementsByTagName("parsererror").length || !doc.documentElement ? null : doc;
}
