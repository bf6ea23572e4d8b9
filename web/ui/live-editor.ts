// The rich-text editor hook drops its first instance when mounting takes longer than a tick (a slow
// first render) and hands out a new one on the next render. Effects of the render that still holds
// the dropped instance must leave it alone: it has no schema or storage any more.
import type { Editor } from "@tiptap/core";

export const isLive = (editor: Editor | null | undefined): editor is Editor => !!editor && editor.schema != null;
