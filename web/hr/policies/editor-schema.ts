// What the policy editor can hold: no more than the restricted markup can say. Colours and alignment
// are drawn through the style object and travel as data attributes: the page's content policy refuses
// style markup, in the editor's own documents too, so nothing here writes or parses a style attribute.
import { Extension, Mark, mergeAttributes } from "@tiptap/core";
import { Plugin } from "@tiptap/pm/state";
import StarterKit from "@tiptap/starter-kit";
import { Table, TableCell, TableHeader, TableRow } from "@tiptap/extension-table";
import { isAllowedLink } from "@/ui/rich-text/link";
import { markupForEditor, normaliseColor, normalisePolicyHtml } from "./markup";

const PolicyColor = Mark.create({
  name: "policyColor",
  addAttributes: () => ({ color: { default: null } }),
  parseHTML: () => [
    { tag: "span[data-color]", getAttrs: (el) => ({ color: normaliseColor((el as HTMLElement).dataset.color) }) },
    { tag: "font[color]", getAttrs: (el) => ({ color: normaliseColor((el as HTMLElement).getAttribute("color")) }) },
  ],
  renderHTML: ({ HTMLAttributes }) => ["span", mergeAttributes({ "data-color": HTMLAttributes.color }), 0],
});

const PolicyAlign = Extension.create({
  name: "policyAlign",
  addGlobalAttributes: () => [
    {
      types: ["paragraph", "heading"],
      attributes: {
        align: {
          default: null,
          parseHTML: (el) => {
            const a = (el.dataset.align || "").toLowerCase();
            return ["center", "right", "justify"].includes(a) ? a : null;
          },
          renderHTML: (attrs) => (attrs.align ? { "data-align": attrs.align } : {}),
        },
      },
    },
  ],
  // Drawn by views that set the style object before the element is on the page: a style written
  // afterwards is a change the editor reads back as an edit, again on every update.
  addProseMirrorPlugins: () => {
    const block = (tag: string, align: string | null) => {
      const dom = document.createElement(tag);
      if (align) {
        dom.dataset.align = align;
        dom.style.textAlign = align;
      }
      return { dom, contentDOM: dom };
    };
    return [
      new Plugin({
        props: {
          nodeViews: {
            paragraph: (node) => block("p", node.attrs.align),
            heading: (node) => block(`h${node.attrs.level}`, node.attrs.align),
          },
          markViews: {
            policyColor: (mark) => {
              const dom = document.createElement("span");
              dom.dataset.color = mark.attrs.color;
              dom.style.color = mark.attrs.color;
              return { dom };
            },
          },
        },
      }),
    ];
  },
});

/** The editor's HTML as the stored body. */
export const editorHtmlToMarkup = (html: string) => normalisePolicyHtml(html);

/**
 * A stored body as the editor takes it: only what the restricted markup holds (the normaliser keeps
 * nothing else), colours and alignment as the editor's data attributes, which the shared sanitiser drops.
 */
export const storedForEditor = (body: string) => markupForEditor(body.includes("<") ? normalisePolicyHtml(body) : body);

/** A paste enters the editor as the restricted markup would hold it, its styles read as text. */
export const pastedHtml = (html: string) => markupForEditor(normalisePolicyHtml(html));

/** The stored body has no widths and no cell alignment: the table's own styles would be refused by the page. */
const PolicyTable = Table.extend({
  renderHTML: ({ HTMLAttributes }) => {
    const { style: _style, ...attrs } = HTMLAttributes;
    return ["table", attrs, ["tbody", 0]];
  },
});
const withoutAlign = <T extends { align?: unknown }>(attrs: T | undefined) => {
  const { align: _align, ...rest } = attrs ?? ({} as T);
  return rest;
};
const PolicyCell = TableCell.extend({
  addAttributes() {
    return withoutAlign(this.parent?.());
  },
});
const PolicyHeader = TableHeader.extend({
  addAttributes() {
    return withoutAlign(this.parent?.());
  },
});

/** What the editor can hold: no more than the restricted markup can say. */
export const policyExtensions = () => [
  StarterKit.configure({
    heading: { levels: [2, 3] },
    code: false,
    codeBlock: false,
    link: { openOnClick: false, autolink: true, protocols: ["mailto"], isAllowedUri: (url) => isAllowedLink(url) },
  }),
  PolicyTable.configure({ resizable: false }),
  TableRow,
  PolicyHeader,
  PolicyCell,
  PolicyColor,
  PolicyAlign,
];
