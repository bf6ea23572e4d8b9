import { describe, expect, it } from "vitest";
import { driveKind, driveKindLabel, isReadableSheet, previewKind, renderKind } from "./kinds";
import { cardSize, driveSize } from "./sizes";

const f = (mimeType: string, originalName = "file") => ({ mimeType, originalName });

describe("drive kinds, first match wins", () => {
  it.each([
    [f("application/pdf", "x"), "PDF"],
    [f("", "Report.PDF"), "PDF"],
    [f("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), "Word"],
    [f("", "a.odt"), "Word"],
    [f("text/csv", "a.csv"), "Excel"],
    [f("application/vnd.ms-excel"), "Excel"],
    [f("", "deck.pptx"), "PowerPoint"],
    [f("image/png"), "Image"],
    [f("video/webm"), "Video"],
    [f("audio/wav"), "Audio"],
    [f("application/octet-stream", "b.tgz"), "Archive"],
    [f("application/x-compressed"), "Archive"],
    [f("text/plain", "a.txt"), "Text"],
    [f("", "conf.yaml"), "Text"],
    [f("application/octet-stream", "blob.bin"), "File"],
    // a PDF named .zip is still a PDF: the type rule comes first
    [f("application/pdf", "x.zip"), "PDF"],
  ])("%o is %s", (file, label) => expect(driveKindLabel(file)).toBe(label));
});

describe("preview kinds", () => {
  it.each([
    [f("image/svg+xml"), "image"],
    [f("video/mp4"), "video"],
    [f("audio/ogg"), "audio"],
    [f("application/pdf"), "pdf"],
    [f("text/csv", "a.csv"), "document"],
    [f("text/markdown"), "document"],
    [f("text/html"), "document"],
    [f("application/vnd.oasis.opendocument.text"), "document"],
    [f("application/epub+zip"), "document"],
    [f("application/octet-stream", "x.tar.gz"), "archive"],
    [f("application/zip"), "archive"],
    [f("text/plain"), "text"],
    [f("application/json", "a.json"), "other"],
  ])("%o is %s", (file, kind) => expect(previewKind(file)).toBe(kind));

  it("text/csv is Excel on the page and a document in previews", () => {
    expect(driveKind(f("text/csv"))).toBe("excel");
    expect(previewKind(f("text/csv"))).toBe("document");
  });
});

describe("document renderer kinds", () => {
  it.each([
    [f("", "a.DOCX"), "docx"],
    [f("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), "docx"],
    [f("", "b.xlsm"), "sheet"],
    [f("application/vnd.ms-excel"), "sheet"],
    [f("", "c.tsv"), "csv"],
    [f("text/csv"), "csv"],
    [f("", "d.htm"), "html"],
    [f("text/html"), "html"],
    [f("text/markdown", "e.md"), "text"],
  ])("%o is %s", (file, kind) => expect(renderKind(file)).toBe(kind));

  it.each([
    ["a.xlsx", true],
    ["a.xlsm", true],
    ["a.xls", false],
    ["a.xlsb", false],
  ])("%s is read by the sheet reader: %s", (name, ok) => expect(isReadableSheet(f("", name))).toBe(ok));
});

describe("size texts", () => {
  it.each([
    [0, "0 B", "1 KB"],
    [1, "1 B", "1 KB"],
    [1023, "1023 B", "1 KB"],
    [1024, "1.0 KB", "1 KB"],
    [1536, "1.5 KB", "2 KB"],
    [10 * 1024 * 1024, "10.0 MB", "10240 KB"],
    [3 * 1024 ** 3, "3.0 GB", "3145728 KB"],
    [2 * 1024 ** 4, "2.0 TB", "2147483648 KB"],
    [5 * 1024 ** 5, "5120.0 TB", "5497558138880 KB"],
  ])("%d bytes: %s on the page, %s on cards", (bytes, page, card) => {
    expect(driveSize(bytes)).toBe(page);
    expect(cardSize(bytes)).toBe(card);
  });
});
