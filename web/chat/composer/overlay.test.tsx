// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { Overlay } from "./Composer";

// The overlay must hold exactly the text area's characters, or the caret drifts from the text.
describe("composer overlay", () => {
  it.each([
    "plain",
    "**bold** *it* ~~s~~ `code` [l](https://e.com) https://e.com/x. @Ann <@u1>",
    "**open and * single\nnext line",
    "para one\n\n**two**\n \n- item\n> quote",
    "before\n```ts|title\nconst a = 1;\n```\nafter",
    "unclosed ```js\ncode",
  ])("%j", (text) => {
    const { container } = render(<Overlay text={text} />);
    const shown = container.textContent ?? "";
    expect(text.endsWith("\n") ? shown.slice(0, -1) : shown).toBe(text);
  });
});
