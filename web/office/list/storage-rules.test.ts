import { describe, expect, it } from "vitest";
import { fileGroup, groupsBySize, storageTone, trashSentence, usedPercent } from "./storage-rules";

describe("storage overview rules", () => {
  it.each([
    [0, "normal"],
    [69.9, "normal"],
    [70, "amber"],
    [89.9, "amber"],
    [90, "red"],
    [120, "red"],
  ] as const)("%d %% is %s", (pct, tone) => {
    expect(storageTone(pct)).toBe(tone);
  });

  it.each([
    ["application/vnd.openxmlformats-officedocument.wordprocessingml.document", "Documents"],
    ["text/plain", "Documents"],
    ["text/csv", "Spreadsheets"],
    ["application/vnd.ms-excel", "Spreadsheets"],
    ["application/vnd.openxmlformats-officedocument.presentationml.presentation", "Presentations"],
    ["application/pdf", "PDF"],
    ["IMAGE/PNG", "Images"],
    ["application/zip", "Archives"],
    ["video/mp4", "Video"],
    ["audio/webm", "Audio"],
    ["application/octet-stream", "Other"],
    ["", "Other"],
  ])("%s → %s", (mime, group) => {
    expect(fileGroup(mime)).toBe(group);
  });

  it("sums types into groups, largest first, keeping the top 8", () => {
    const rows = [
      { mimeType: "image/png", bytes: 10, files: 1 },
      { mimeType: "image/jpeg", bytes: 30, files: 2 },
      { mimeType: "application/pdf", bytes: 35, files: 1 },
      ...["text/plain", "text/csv", "application/vnd.ms-powerpoint", "application/zip", "video/mp4", "audio/ogg", "application/x-foo"].map((m, i) => ({
        mimeType: m,
        bytes: i + 1,
        files: 1,
      })),
    ];
    const groups = groupsBySize(rows);
    expect(groups.map((g) => g.group)).toEqual(["Images", "PDF", "Other", "Audio", "Video", "Archives", "Presentations", "Spreadsheets"]);
    expect(groups[0]).toEqual({ group: "Images", bytes: 40, files: 3 });
  });

  it.each([
    [2048, 1, "2.0 KB across 1 item awaiting permanent deletion or restore."],
    [0, 0, "0 B across 0 items awaiting permanent deletion or restore."],
  ])("trash of %d bytes in %d items", (b, n, text) => {
    expect(trashSentence(b, n)).toBe(text);
  });

  it("a missing limit counts as nothing used", () => {
    expect(usedPercent(5, 0)).toBe(0);
    expect(usedPercent(25, 100)).toBe(25);
  });
});
