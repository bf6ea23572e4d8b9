import { describe, expect, it } from "vitest";
import { insertMention, mentionChoices, mentionQuery, mentionsIn } from "./mentions";

const people = Array.from({ length: 8 }, (_, i) => ({ userId: "u" + i, name: `Ann Lee${i}`, email: `ann${i}@x.test` }));
const milo = { userId: "m", name: "Milo Stone", email: "milo@corvanta.test" };

describe("mentions", () => {
  it.each([
    ["by full name in any case", "hey @milo stone look", ["m"]],
    ["by e-mail", "cc @MILO@corvanta.test", ["m"]],
    ["a first name alone is not enough", "@milo look", []],
    ["no @", "Milo Stone", []],
  ])("%s", (_n, text, ids) => expect(mentionsIn(text, [milo])).toEqual(ids));
  it("the word after @ at the caret, up to six choices, and the inserted name", () => {
    expect(mentionQuery("hi @an", 6)).toBe("an");
    expect(mentionQuery("mail a@b", 8)).toBeNull();
    expect(mentionChoices("ann", people)).toHaveLength(6);
    expect(insertMention("hi @mi and", 6, milo)).toEqual({ text: "hi @Milo Stone  and", caret: 15 });
  });
});
