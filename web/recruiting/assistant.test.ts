import { describe, expect, it } from "vitest";
import { assistantJob, generatingText, mergeSkills, parseSkills, textToHtml } from "./assistant";
import { emptyForm } from "./job-form";

describe("text to HTML", () => {
  it.each([
    ["## About\n### Role", "<h2>About</h2><h3>Role</h3>"],
    ["- one\n* two\n• three", "<ul><li><p>one</p></li><li><p>two</p></li><li><p>three</p></li></ul>"],
    ["1. first\n2) second\n- bullet", "<ol><li><p>first</p></li><li><p>second</p></li></ol><ul><li><p>bullet</p></li></ul>"],
    ["**bold** and *it* and `a<b>`", "<p><strong>bold</strong> and <em>it</em> and <code>a&lt;b&gt;</code></p>"],
    ["Tom & <Jerry>", "<p>Tom &amp; &lt;Jerry&gt;</p>"],
    ["  para one  \n\n para two", "<p>para one</p><p>para two</p>"],
    ["-no space\n##no space", "<p>-no space</p><p>##no space</p>"],
    ["", "<p></p>"],
  ])("%j", (text, html) => expect(textToHtml(text)).toBe(html));
});

describe("skills", () => {
  it("splits one line of numbered skills and strips marks", () => {
    expect(parseSkills("1. React, 2. Go\n- PostgreSQL\n• (Docker)\n\n")).toEqual(["React", "Go", "PostgreSQL", "Docker)"]);
  });
  it("takes 30 suggestions and caps the list at 40", () => {
    expect(parseSkills(Array.from({ length: 35 }, (_, i) => `S${i}`).join(","))).toHaveLength(30);
    const current = Array.from({ length: 35 }, (_, i) => `Have${i}`);
    expect(
      mergeSkills(
        current,
        Array.from({ length: 10 }, (_, i) => `New${i}`),
      ),
    ).toEqual({ skills: [...current, "New0", "New1", "New2", "New3", "New4"], added: 5 });
  });
  it("does not add a skill present in another letter case", () => {
    expect(mergeSkills(["React"], ["react", "Go", "GO"])).toEqual({ skills: ["React", "Go"], added: 1 });
  });
});

describe("assistant request", () => {
  it("sends the job's essentials and at most 1,500 characters of the description's text", () => {
    const f = { ...emptyForm(), description: `<p>${"word ".repeat(400)}</p>`, minExperience: "", maxExperience: "5", requiredSkills: ["Go"] };
    const job = assistantJob(f, "Engineering");
    expect([job.title, job.experienceLevel, job.skills, job.summary.length, job.summary.includes("<")]).toEqual([
      "Untitled role",
      "0–5 years",
      ["Go"],
      1500,
      false,
    ]);
    expect(assistantJob({ ...f, maxExperience: "", minExperience: "3" }, null).experienceLevel).toBe("3–∞ years");
    expect(assistantJob({ ...f, entryLevel: true }, null).experienceLevel).toBe("Entry-level / fresher");
    expect(assistantJob({ ...f, maxExperience: "" }, null).experienceLevel).toBeNull();
    expect(generatingText("interview_questions")).toBe("Generating interview questions…");
  });
});
