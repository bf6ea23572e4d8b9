// Links written in a rich-text editor are only web or mail addresses: a javascript: link in a saved
// text would run when clicked wherever the text is shown.
const LINK_PROTOCOLS = ["http:", "https:", "mailto:"];

export function isAllowedLink(url: string): boolean {
  try {
    return LINK_PROTOCOLS.includes(new URL(url.trim()).protocol);
  } catch {
    return false;
  }
}
