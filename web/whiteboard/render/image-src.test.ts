import { expect, it } from "vitest";
import { drawableSrc } from "./ObjectBox";

it.each([
  ["blob:http://localhost:1/abc", "blob:http://localhost:1/abc"],
  ["https://elsewhere.test/x.png", null],
  ["data:image/png;base64,AAAA", null],
  [42, null],
])("image address %s", (src, out) => expect(drawableSrc(src)).toBe(out));
