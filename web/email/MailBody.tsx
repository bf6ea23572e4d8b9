// A received mail's HTML: sanitised with the mail profile and shown in a shadow root, so the app's
// base styles leave the mail alone, on a white surface whose paint is contained, so nothing in the
// mail draws over the app. Every click inside is handled: a kept web or mail link goes to the
// system's opener, anything else does nothing (a plain link would navigate the app window away).
import { useEffect, useRef } from "react";
import { MAIL_ATTACHMENT_ATTR, MAIL_IMAGE_PLACEHOLDER, openableHref, sanitizeMailToFragment } from "@/files/sanitize";
import { openExternal } from "@/native/opener";
import { downloadBinary } from "@/api/client";
import { ownAttachmentPrefix } from "./api";

function frame(root: ShadowRoot): HTMLElement {
  const body = document.createElement("div");
  // Set through the style object: the policy refuses style markup, not these.
  Object.assign(body.style, {
    colorScheme: "light",
    color: "#111",
    background: "#fff",
    fontFamily: "system-ui, sans-serif",
    fontSize: "14px",
    lineHeight: "1.5",
    overflowWrap: "anywhere",
  });
  root.replaceChildren(body);
  return body;
}

/** Loads the images on the message's own attachment path as blobs; the rest stay placeholders. */
function loadInline(body: HTMLElement, urls: string[]) {
  for (const img of body.querySelectorAll<HTMLImageElement>(`img[${MAIL_ATTACHMENT_ATTR}]`)) {
    const path = img.getAttribute(MAIL_ATTACHMENT_ATTR)!.replace(/^\/api/, "");
    downloadBinary(path, "Image")
      .then((blob) => {
        const url = URL.createObjectURL(blob);
        urls.push(url);
        img.src = url;
      })
      .catch(() => {});
  }
  for (const el of body.querySelectorAll<HTMLElement>(`.${MAIL_IMAGE_PLACEHOLDER}`)) {
    Object.assign(el.style, { display: "inline-block", padding: "0 4px", border: "1px dashed #999", color: "#555", fontSize: "12px" });
  }
}

export function MailBody({ html, messageId }: { html: string; messageId: string }) {
  const host = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const el = host.current;
    if (!el) return;
    const root = el.shadowRoot ?? el.attachShadow({ mode: "open" });
    const body = frame(root);
    body.append(sanitizeMailToFragment(html, ownAttachmentPrefix(messageId)));
    const urls: string[] = [];
    loadInline(body, urls);
    const onClick = (e: Event) => {
      e.preventDefault();
      const href = openableHref(e.target);
      if (href) void openExternal(href);
    };
    // A middle click would open the link in a new window of the app's browser.
    const onAux = (e: Event) => e.preventDefault();
    root.addEventListener("click", onClick);
    root.addEventListener("auxclick", onAux);
    return () => {
      root.removeEventListener("click", onClick);
      root.removeEventListener("auxclick", onAux);
      for (const u of urls) URL.revokeObjectURL(u);
    };
  }, [html, messageId]);
  return <div ref={host} data-testid="mail-body" className="mail-body overflow-auto rounded-md border border-border bg-white p-4 [contain:paint]" />;
}
