import { invoke, isNativeHost, listen } from "./ipc";

export type DeepLinkHandler = (links: string | string[]) => void;

/**
 * Hands the links of the first launch, then every link of a later launch, to `handler`.
 * Returns the function that stops listening. Failures are ignored.
 */
export function watchDeepLinks(handler: DeepLinkHandler): () => void {
  if (!isNativeHost()) return () => {};
  let stopped = false;
  let unlisten: (() => void) | null = null;
  invoke<string[] | string | null>("get_deep_link")
    .then((links) => {
      const nonEmpty = Array.isArray(links) ? links.length > 0 : !!links;
      if (!stopped && nonEmpty) handler(links as string | string[]);
    })
    .catch(() => {});
  listen<string | string[]>("deep-link://new-url", (payload) => {
    if (!stopped && payload) handler(payload);
  })
    .then((un) => {
      if (stopped) un();
      else unlisten = un;
    })
    .catch(() => {});
  return () => {
    stopped = true;
    unlisten?.();
  };
}
