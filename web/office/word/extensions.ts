// The editor's own nodes, marks and plugins: comment anchors, page breaks, the live table of contents,
// heading numbers, images shown from fetched blobs, and links handed to the system's opener.
import { Extension, Mark, Node, mergeAttributes, type Editor } from "@tiptap/core";
import Image from "@tiptap/extension-image";
import { Plugin, PluginKey, TextSelection } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";
import type { Node as PMNode } from "@tiptap/pm/model";
import { fetchFileBlob } from "@/files";
import { isOpenableUrl, openExternal } from "@/native/opener";
import { headingNumbers } from "./headings";

export const CommentAnchor = Mark.create({
  name: "commentAnchor",
  inclusive: false,
  addAttributes: () => ({
    commentId: { default: null, parseHTML: (el) => el.getAttribute("data-comment-id"), renderHTML: (a) => ({ "data-comment-id": a.commentId }) },
  }),
  parseHTML: () => [{ tag: "span[data-comment-id]" }],
  renderHTML: ({ HTMLAttributes }) => ["span", mergeAttributes(HTMLAttributes, { class: "comment-anchor" }), 0],
});

/** Removes the anchors whose comment is not in `keep`. */
export function dropAnchors(editor: Editor, keep: Set<string>): void {
  const type = editor.schema.marks.commentAnchor;
  if (!type) return;
  const tr = editor.state.tr;
  editor.state.doc.descendants((n, pos) => {
    const m = n.isText ? type.isInSet(n.marks) : null;
    if (m && !keep.has(m.attrs.commentId)) tr.removeMark(pos, pos + n.nodeSize, m);
  });
  if (tr.docChanged) editor.view.dispatch(tr);
}

export const PageBreak = Node.create({
  name: "pageBreak",
  group: "block",
  atom: true,
  selectable: true,
  parseHTML: () => [
    { tag: 'div[data-page-break="true"]' },
    {
      tag: "*",
      priority: 40,
      getAttrs: (el) => (/page-break|break-(before|after)\s*:\s*page/i.test((el as HTMLElement).getAttribute("style") ?? "") ? {} : false),
    },
  ],
  renderHTML: () => ["div", { "data-page-break": "true", class: "office-page-break" }],
  addNodeView: () => () => {
    const dom = document.createElement("div");
    dom.className = "office-page-break";
    dom.setAttribute("data-page-break", "true");
    const label = document.createElement("span");
    label.textContent = "PAGE BREAK";
    dom.append(label);
    return { dom };
  },
});

export interface HeadingEntry {
  level: number;
  text: string;
  pos: number;
}
export function headingsOf(doc: PMNode): HeadingEntry[] {
  const out: HeadingEntry[] = [];
  doc.descendants((n, pos) => {
    if (n.type.name === "tableOfContents") return false;
    if (n.type.name === "heading") out.push({ level: n.attrs.level, text: n.textContent, pos });
    return !n.isTextblock;
  });
  return out;
}

export function goToHeading(editor: Editor, pos: number): void {
  const { state, view } = editor;
  view.dispatch(state.tr.setSelection(TextSelection.near(state.doc.resolve(pos + 1))).scrollIntoView());
  view.focus();
}

export const TableOfContents = Node.create({
  name: "tableOfContents",
  group: "block",
  atom: true,
  selectable: true,
  draggable: true,
  parseHTML: () => [{ tag: "div[data-toc]" }],
  renderHTML: () => ["div", { "data-toc": "true", class: "office-toc" }, "Contents"],
  addNodeView:
    () =>
    ({ editor, getPos }) => {
      const dom = document.createElement("div");
      dom.className = "office-toc";
      dom.setAttribute("data-toc", "true");
      dom.contentEditable = "false";
      const render = () => {
        const title = document.createElement("div");
        title.className = "office-toc-title";
        title.textContent = "Contents";
        const items = headingsOf(editor.state.doc);
        const list = document.createElement("div");
        if (!items.length) {
          const p = document.createElement("p");
          p.textContent = "No headings yet — apply Heading 1–6 styles to build the contents.";
          list.append(p);
        }
        for (const h of items) {
          const b = document.createElement("button");
          b.type = "button";
          b.className = "office-toc-entry";
          b.textContent = h.text.trim() || "(untitled heading)";
          b.style.paddingLeft = `${Math.max(0, h.level - 1) * 0.9}rem`;
          b.addEventListener("mousedown", (e) => {
            e.preventDefault();
            goToHeading(editor, h.pos);
          });
          list.append(b);
        }
        const remove = document.createElement("button");
        remove.type = "button";
        remove.className = "office-toc-remove";
        remove.textContent = "Remove";
        remove.addEventListener("mousedown", (e) => {
          e.preventDefault();
          const pos = getPos();
          if (typeof pos === "number")
            editor
              .chain()
              .deleteRange({ from: pos, to: pos + 1 })
              .run();
        });
        dom.replaceChildren(title, list, remove);
      };
      render();
      editor.on("update", render);
      return {
        dom,
        selectNode: () => dom.classList.add("is-selected"),
        deselectNode: () => dom.classList.remove("is-selected"),
        destroy: () => void editor.off("update", render),
        ignoreMutation: () => true,
        stopEvent: (e: Event) => e.type === "mousedown",
      };
    },
});

declare module "@tiptap/core" {
  interface Storage {
    headingNumbers: { on: boolean };
  }
}

const numbersKey = new PluginKey("headingNumbers");
/** Numbers on headings (a data attribute the style sheet shows) while switched on. */
export const HeadingNumbers = Extension.create<Record<string, never>, { on: boolean }>({
  name: "headingNumbers",
  addStorage: () => ({ on: false }),
  addProseMirrorPlugins() {
    const storage = this.storage;
    return [
      new Plugin({
        key: numbersKey,
        props: {
          decorations: (state) => {
            if (!storage.on) return null;
            const hs = headingsOf(state.doc);
            const nums = headingNumbers(hs.map((h) => h.level));
            return DecorationSet.create(
              state.doc,
              hs.map((h, i) => Decoration.node(h.pos, h.pos + state.doc.nodeAt(h.pos)!.nodeSize, { "data-heading-number": nums[i]! })),
            );
          },
        },
      }),
    ];
  },
});

/** Links open through the system's opener, never in the app window. */
export const ExternalLinks = Extension.create({
  name: "externalLinks",
  addProseMirrorPlugins: () => [
    new Plugin({
      props: {
        handleDOMEvents: {
          click: (_view, e) => {
            const a = (e.target as HTMLElement | null)?.closest?.("a[href]") as HTMLAnchorElement | null;
            if (!a) return false;
            e.preventDefault();
            const href = a.getAttribute("href") ?? "";
            if (isOpenableUrl(href)) void openExternal(href).catch(() => {});
            return true;
          },
        },
      },
    }),
  ],
});

const blobUrls = new Map<string, Promise<string>>();
const blobUrlFor = (fileId: string) => {
  let p = blobUrls.get(fileId);
  if (!p) {
    p = fetchFileBlob(fileId).then((b) => URL.createObjectURL(b));
    p.catch(() => blobUrls.delete(fileId));
    blobUrls.set(fileId, p);
  }
  return p;
};

/** Images keep their stored address and file id; the page shows the file fetched into a blob. */
export const OfficeImage = Image.extend({
  addAttributes() {
    return {
      ...this.parent?.(),
      fileId: { default: null, parseHTML: (el) => el.getAttribute("data-file-id"), renderHTML: (a) => (a.fileId ? { "data-file-id": a.fileId } : {}) },
      align: { default: "center", parseHTML: (el) => el.getAttribute("data-align") ?? "center", renderHTML: (a) => ({ "data-align": a.align }) },
      width: { default: 100, parseHTML: (el) => Number(el.getAttribute("data-width")) || 100, renderHTML: (a) => ({ "data-width": String(a.width) }) },
    };
  },
  addNodeView() {
    return ({ node }) => {
      const dom = document.createElement("figure");
      dom.className = "office-image";
      const img = document.createElement("img");
      const note = document.createElement("span");
      note.className = "office-image-loading";
      const show = (n: PMNode) => {
        dom.setAttribute("data-align", n.attrs.align);
        img.style.width = `${n.attrs.width}%`;
        img.alt = n.attrs.alt ?? "";
        if (!n.attrs.fileId) return;
        dom.setAttribute("data-file-id", n.attrs.fileId);
        note.textContent = "Loading image…";
        dom.replaceChildren(note);
        blobUrlFor(n.attrs.fileId).then(
          (url) => {
            img.src = url;
            dom.replaceChildren(img);
          },
          () => {
            note.textContent = n.attrs.alt || "Image";
          },
        );
      };
      show(node);
      let current = node;
      return {
        dom,
        update: (n) => {
          if (n.type !== current.type) return false;
          const refetch = n.attrs.fileId !== current.attrs.fileId;
          current = n;
          if (refetch) show(n);
          else {
            dom.setAttribute("data-align", n.attrs.align);
            img.style.width = `${n.attrs.width}%`;
          }
          return true;
        },
      };
    };
  },
});
