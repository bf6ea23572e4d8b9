// A chat message's text with its web links opened in the system's browser (never in the window).
import { openExternal } from "@/native/opener";
import { linkParts } from "./links";

export function LinkedText({ text }: { text: string }) {
  return (
    <p className="whitespace-pre-wrap break-words text-sm">
      {linkParts(text).map((part, i) =>
        part.href ? (
          <a
            key={i}
            href={part.href}
            className="underline"
            onClick={(e) => {
              e.preventDefault();
              void openExternal(part.href!);
            }}
          >
            {part.text}
          </a>
        ) : (
          <span key={i}>{part.text}</span>
        ),
      )}
    </p>
  );
}
