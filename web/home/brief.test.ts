import { describe, expect, it } from "vitest";
import { normaliseBrief, shownPoints } from "./brief";

describe("brief normalisation", () => {
  it.each([
    ["not an object", "oops", [{ title: "Daily brief", items: ["Failed to load daily brief."] }], "none"],
    ["a list", [1], [{ title: "Daily brief", items: ["Failed to load daily brief."] }], "none"],
    ["sections", { sections: [{ title: " Today ", items: [" a ", "", 3] }], model: "m1" }, [{ title: "Today", items: ["a"] }], "m1"],
    ["a single text is one item", { sections: [{ title: "T", items: "one" }] }, [{ title: "T", items: ["one"] }], "none"],
    ["untitled without items dropped", { sections: [{ items: [] }, { title: "", items: ["x"] }] }, [{ title: "Brief", items: ["x"] }], "none"],
    ["raw JSON", { raw: '{"sections":[{"title":"A","items":["b"]}]}', model: "m" }, [{ title: "A", items: ["b"] }], "m"],
    ["fenced", { raw: 'Here:\n```json\n{"sections":[{"title":"F","items":["x"]}]}\n```\nbye' }, [{ title: "F", items: ["x"] }], "none"],
    ["prose then JSON", { raw: 'Summary {not json} then {"sections":[{"title":"P","items":["y"]}]}' }, [{ title: "P", items: ["y"] }], "none"],
    ["unparseable prose", { raw: "just words" }, [{ title: "Daily brief", items: ["No activity to summarize."] }], "none"],
    ["nothing left", { sections: [] }, [{ title: "Daily brief", items: ["No activity to summarize."] }], "none"],
  ])("%s", (_n, answer, sections, model) => expect(normaliseBrief(answer)).toEqual({ sections, model }));
});

describe("shown points", () => {
  const brief = (items: string[]) => ({
    sections: [
      { title: "A", items: items.slice(0, 3) },
      { title: "B", items: items.slice(3) },
    ],
    model: "m",
  });
  it.each([
    ["at most five across sections", ["1", "2", "3", "4", "5", "6"], 5, ["1", "2", "3", "4", "5"]],
    ["a page may lower the limit", ["1", "2", "3"], 2, ["1", "2"]],
    ["placeholders left out", ["Failed to load daily brief.", "ok", "No activity to summarize."], 5, ["ok"]],
    ["fallback when none remain", ["No activity to summarize."], 5, ["fb"]],
  ])("%s", (_n, items, max, want) => expect(shownPoints(brief(items as string[]), max as number, ["fb"])).toEqual(want));
});
