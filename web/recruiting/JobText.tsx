// A job's rich text outside the editor: sanitised into nodes (never a markup string), its links
// handed to the system's opener instead of navigating the app window.
import { useEffect, useRef } from "react";
import { sanitizeToFragment } from "@/files/sanitize";
import { openExternal } from "@/native/opener";
import "./recruiting.css";

export function JobText({ html, label }: { html: string | null; label: string }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    ref.current?.replaceChildren(sanitizeToFragment(html ?? ""));
  }, [html]);
  return (
    <div
      ref={ref}
      aria-label={label}
      className="job-rich"
      onClick={(e) => {
        const a = (e.target as Element).closest("a");
        if (!a) return;
        e.preventDefault();
        const href = a.getAttribute("href");
        if (href) void openExternal(href);
      }}
    />
  );
}
