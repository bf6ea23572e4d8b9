// What the policy editor can hold: no more than the restricted markup can say. Colours and alignment
// are drawn through the style object (the policy refuses style markup) and serialised as data
// attributes, written back as styles for the normaliser.
import { Extension, Mark, mergeAttributes } from "@tiptap/core";
import { Plugin } from "@tiptap/pm/state";
import StarterKit from "@tiptap/starter-kit";
import { TableKit } from "@tiptap/extension-table";
import { isAllowedLink } from "@/ui/rich-text/link";
import { normaliseColor, normalisePolicyHtml } from "./markup";

const PolicyColor = Mark.create({
  name: "policyColor",
  addAttributes: () => ({ color: { default: null } }),
  parseHTML: () => [
    { tag: "span[data-color]", getAttrs: (el) => ({ color: normaliseColor((el as HTMLElement).dataset.color) }) },
    { tag: "font[color]", getAttrs: (el) => ({ color: normaliseColor((el as HTMLElement).getAttribute("color")) }) },
    {
      style: "color",
      getAttrs: (v) => {
        const color = normaliseColor(v as string);
        return color ? { color } : false;
      },
    },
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
            const a = (el.dataset.align || el.style.textAlign || "").toLowerCase();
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

/** The editor's HTML with its data attributes written back as the styles the normaliser reads. */
export const editorHtmlToMarkup = (html: string) =>
  normalisePolicyHtml(html.replace(/data-color="([^"]*)"/g, 'style="color: $1"').replace(/data-align="([^"]*)"/g, 'style="text-align: $1"'));

/** Pasted headings in the editor's two levels: H1 and H2 are section headings, H3 to H6 subheadings. */
export const pastedHtml = (html: string) => html.replace(/<(\/?)h1\b/gi, "<$1h2").replace(/<(\/?)h[4-6]\b/gi, "<$1h3");

/** What the editor can hold: no more than the restricted markup can say. */
export const policyExtensions = () => [
  StarterKit.configure({
    heading: { levels: [2, 3] },
    code: false,
    codeBlock: false,
    link: { openOnClick: false, autolink: true, protocols: ["mailto"], isAllowedUri: (url) => isAllowedLink(url) },
  }),
  TableKit.configure({ table: { resizable: false } }),
  PolicyColor,
  PolicyAlign,
];
