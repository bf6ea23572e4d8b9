import { describe, expect, it } from "vitest";
import { checkedOutText, committedText, connectionName, currentBranch, pulledText } from "./git";

describe("git panel rules", () => {
  it.each([
    [{ defaultBranch: "dev", repository: { defaultBranch: "main" } }, "dev"],
    [{ defaultBranch: null, repository: { defaultBranch: "trunk" } }, "trunk"],
    [{ defaultBranch: "", repository: null }, "main"],
  ])("the current branch of %j is %s", (w, b) => expect(currentBranch(w)).toBe(b));

  it.each([
    ["", "GitHub"],
    ["   ", "GitHub"],
    [" Acme ", "Acme"],
  ])("connection name %j → %s", (n, out) => expect(connectionName(n)).toBe(out));

  it("texts carry the seven-character sha and the counts", () => {
    expect(committedText({ files: 3, branch: "main", sha: "0123456789abcdef" })).toBe("Committed 3 files → main (0123456)");
    expect(pulledText({ imported: 5, branch: "dev" })).toBe("Pulled 5 files from dev");
    expect(checkedOutText({ imported: 5, branch: "dev" })).toBe("Checked out dev (5 files)");
  });
});
