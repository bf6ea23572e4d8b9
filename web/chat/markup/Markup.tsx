// Renders message markup as React elements only: no HTML string from a message is ever inserted.
import { Fragment, type ReactNode } from "react";
import { openExternal } from "@/native/opener";
import { parseMarkup, type Inline } from "./parse";
import { SnippetBlock } from "../snippets/SnippetBlock";

export interface MarkupProps {
  content: string;
  myName: string;
  myId: string | null;
  nameOf: (id: string) => string | undefined;
  own?: boolean;
}

function openLink(url: string) {
  return (e: React.MouseEvent) => {
    e.preventDefault();
    void openExternal(url);
  };
}

function inline(tokens: Inline[], p: MarkupProps, keyBase = ""): ReactNode[] {
  return tokens.map((t, i) => {
    const key = keyBase + i;
    switch (t.t) {
      case "text":
        return <Fragment key={key}>{t.text}</Fragment>;
      case "code":
        return (
          <code key={key} className="rounded bg-surface-elevated px-1 font-mono text-[0.9em]">
            {t.text}
          </code>
        );
      case "strong":
        return <strong key={key}>{inline(t.children, p, key + ".")}</strong>;
      case "em":
        return <em key={key}>{inline(t.children, p, key + ".")}</em>;
      case "strongEm":
        return (
          <strong key={key}>
            <em>{inline(t.children, p, key + ".")}</em>
          </strong>
        );
      case "strike":
        return <s key={key}>{inline(t.children, p, key + ".")}</s>;
      case "link":
        return (
          <a key={key} href={t.url} onClick={openLink(t.url)} className="underline text-primary" rel="noreferrer">
            {t.label}
          </a>
        );
      case "url":
        return (
          <a key={key} href={t.url} onClick={openLink(t.url)} className="underline text-primary break-all" rel="noreferrer">
            {t.url}
          </a>
        );
      case "mention": {
        const mine = t.id === p.myId;
        return (
          <span
            key={key}
            data-mention={t.id}
            className={
              mine ? "rounded bg-mention/20 px-0.5 font-semibold text-mention-text" : "rounded bg-primary-subtle px-0.5 font-medium text-on-primary-subtle"
            }
          >
            @{p.nameOf(t.id) ?? t.id}
          </span>
        );
      }
      case "atName": {
        const mine = !!p.myName && t.name.toLowerCase() === p.myName.toLowerCase();
        return mine ? (
          <span key={key} className="rounded bg-mention/20 px-0.5 text-mention-text">
            {t.raw}
          </span>
        ) : (
          <Fragment key={key}>{t.raw}</Fragment>
        );
      }
    }
  });
}

export function Markup(p: MarkupProps) {
  const blocks = parseMarkup(p.content);
  return (
    <div className="space-y-1 break-words" data-testid="markup">
      {blocks.map((b, i) => {
        switch (b.t) {
          case "code":
            return <SnippetBlock key={i} lang={b.lang} title={b.title} code={b.code} />;
          case "list": {
            const Tag = b.ordered ? "ol" : "ul";
            return (
              <Tag key={i} className={b.ordered ? "list-decimal pl-5" : "list-disc pl-5"}>
                {b.items.map((it, j) => (
                  <li key={j}>{inline(it, p)}</li>
                ))}
              </Tag>
            );
          }
          case "quote":
            return (
              <blockquote key={i} className="border-l-2 border-border pl-2 text-text-secondary">
                {inline(b.inline, p)}
              </blockquote>
            );
          case "heading":
            return (
              <div key={i} className="font-bold">
                {inline(b.inline, p)}
              </div>
            );
          case "paragraph":
            return (
              <p key={i} className="whitespace-pre-wrap">
                {inline(b.inline, p)}
              </p>
            );
        }
      })}
    </div>
  );
}
