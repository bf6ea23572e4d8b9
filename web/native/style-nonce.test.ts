// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { getNonce } from "get-nonce";
import { installStyleNonce, resetStyleNonce, styleNonce } from "./style-nonce";

function page(html: string): Document {
  return new DOMParser().parseFromString(`<!doctype html><html><head>${html}</head><body></body></html>`, "text/html");
}

describe("style nonce", () => {
  afterEach(() => resetStyleNonce());

  it.each([
    ["the boot style's nonce", '<style nonce="12345">html{}</style>', "12345"],
    ["no nonce'd style", "<style>html{}</style>", ""],
    ["no style at all", "", ""],
  ])("reads %s", (_name, head, want) => {
    expect(styleNonce(page(head))).toBe(want);
  });

  it("hands the nonce to the scroll lock's style injection", () => {
    expect(installStyleNonce(page('<style nonce="987">html{}</style>'))).toBe("987");
    expect(getNonce()).toBe("987");
  });
});
