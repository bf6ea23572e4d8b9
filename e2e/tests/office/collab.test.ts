// Live editing in the real app: the app and a Node peer (a second member) see each other's text and
// named carets; a viewer sees no editing controls; offline edits survive a restart on a new port
// and reach the room once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join } from "node:path";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import type { AppHome } from "../../lib/app.js";
import { apiAs, openDocument, REPORT, roomOf } from "./support.js";
import { peer, Y } from "./peer.js";
import { holdPort } from "../../lib/hold-port.js";
import { sqliteRead } from "../../lib/sqlite.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

const paragraphs = (doc: Y.Doc) =>
  doc
    .getXmlFragment("default")
    .toArray()
    .map((n) =>
      (n as Y.XmlElement)
        .toArray()
        .map((t) => (t as Y.XmlText).toJSON())
        .join(""),
    );

test("the app and a Node peer see each other's text and named carets", async () => {
  const { page } = await app();
  await openDocument(page, "Quarterly report");
  const text = page.getByLabel("Document text");
  await text.getByText("Revenue grew in every region.", { exact: true }).waitFor();
  const milo = await peer("milo@corvanta.test", "Milo Fischer", REPORT);
  try {
    const first = milo.doc.getXmlFragment("default").get(0) as Y.XmlElement;
    const line = first.get(0) as Y.XmlText;
    milo.doc.transact(() => line.insert(line.length, " draft"));
    // The text first: the caret's name label sits inside the word it marks, so once it is drawn
    // the paragraph's text no longer reads as one run.
    await text.getByText("Quarterly report draft").waitFor();
    milo.p.awareness.setLocalStateField("cursor", {
      anchor: Y.relativePositionToJSON(Y.createRelativePositionFromTypeIndex(line, 3)),
      head: Y.relativePositionToJSON(Y.createRelativePositionFromTypeIndex(line, 3)),
    });
    await text.locator(".collaboration-carets__label", { hasText: "Milo Fischer" }).waitFor();

    await text.getByText("Revenue grew in every region.").click();
    await page.keyboard.press("End");
    await page.keyboard.type(" Ada was here.");
    await until("Ada's words at the peer", () => paragraphs(milo.doc)[1] === "Revenue grew in every region. Ada was here.", 10_000);
    await until(
      "Ada's caret at the peer",
      () => [...milo.p.awareness.getStates().values()].some((s: any) => s.user?.name === "Ada Lindqvist" && s.cursor),
      10_000,
    );
  } finally {
    milo.close();
  }
});

test("a viewer sees the text without the editing controls", async () => {
  const { id } = await apiAs("milo@corvanta.test", "POST", "/office/documents", { kind: "doc", title: "Milo's notes" });
  await control("POST", "/__control/office", { seed: { documentId: id, paragraphs: ["Milo wrote this"] } });
  const ada = (await control("GET", "/__control/users?email=ada%40corvanta.test")).id;
  await apiAs("milo@corvanta.test", "POST", `/office/documents/${id}/permissions`, { principalType: "user", principalId: ada, role: "viewer" });
  const { page } = await app();
  await openDocument(page, "Milo's notes");
  const text = page.getByLabel("Document text");
  await text.getByText("Milo wrote this").waitFor();
  assert.equal(await page.getByTestId("office-role").textContent(), "Viewer");
  assert.equal(await text.getAttribute("contenteditable"), "false");
  for (const control of ["Bold", "Track changes: off", "Insert table", "Image", "Comment", "Save as template"]) {
    assert.equal(await page.getByRole("button", { name: control, exact: true }).count(), 0, control);
  }
  assert.equal(await page.getByRole("textbox", { name: "Document title" }).count(), 0);
  await text.click();
  await page.keyboard.type("nope");
  assert.deepEqual((await roomOf(id)).paragraphs, ["Milo wrote this"]);
});

function storedRows(home: AppHome, id: string): number {
  const db = join(home.env.XDG_CONFIG_HOME!, "com.vorlumex.corvanta", "corvanta.db");
  return Number(sqliteRead(db, `SELECT count(*) FROM cache WHERE key LIKE 'office-doc:${id}:%'`).trim());
}

test("offline edits are kept on this device across a restart on a new port and reach the room once", async () => {
  const { id } = await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title: "Offline plan" });
  await control("POST", "/__control/office", { refuse: true });
  const first = await app();
  const firstOrigin = new URL(first.page.url()).origin;
  await openDocument(first.page, "Offline plan");
  await first.page.getByText("Offline — edits saved on this device").waitFor();
  await first.page.getByLabel("Document text").click();
  await first.page.keyboard.type("Written offline");
  // Written in batches every 250 ms: the rows are complete once their count holds for longer than that.
  const seen: number[] = [];
  await until(
    "the edits in the host database",
    () => {
      seen.push(storedRows(first.home, id));
      const last = seen.slice(-4);
      return last.length === 4 && last[0]! > 0 && last.every((n) => n === last[0]);
    },
    10_000,
  );
  await first.close();
  const held = await holdPort(Number(new URL(firstOrigin).port));
  const second = await app().finally(() => held.close());
  assert.notEqual(new URL(second.page.url()).origin, firstOrigin, "the page's origin changed with the port");
  await openDocument(second.page, "Offline plan");
  await second.page.getByLabel("Document text").getByText("Written offline").waitFor();
  await second.page.getByText("Offline — edits saved on this device").waitFor();
  assert.deepEqual((await roomOf(id)).paragraphs, []);
  await control("POST", "/__control/office", { refuse: false });
  await second.page.getByText("Offline — edits saved on this device").waitFor({ state: "detached", timeout: 15_000 });
  await until("the offline words in the room", async () => (await roomOf(id)).text === "Written offline", 15_000);
  assert.deepEqual((await roomOf(id)).paragraphs, ["Written offline"]);
});

test("opened without an answer from the service: the stored copy, the kept role and the offline status; online again later", async () => {
  const { page } = await app();
  await openDocument(page, "Quarterly report");
  // The file's app is shared: its stored copy of this document can hold an earlier test's words
  // next to the room's fresh seed, so the seeded paragraph is matched exactly.
  await page.getByLabel("Document text").getByText("Revenue grew in every region.", { exact: true }).first().waitFor();
  await page.getByRole("button", { name: "Back" }).click();
  for (const path of [`/office/documents/${REPORT}`, `/office/documents/${REPORT}/collab-token`]) await double.fault({ path, kind: "drop", times: 1000 });
  await page.getByRole("button", { name: "Open Quarterly report" }).click();
  const text = page.getByLabel("Document text");
  await text.getByText("Revenue grew in every region.", { exact: true }).first().waitFor();
  await page.getByText("Offline — edits saved on this device").waitFor();
  assert.equal(await page.getByTestId("office-role").textContent(), "Owner");
  assert.equal(await text.getAttribute("contenteditable"), "true");
  await double.clearFaults();
  await page.getByText("Offline — edits saved on this device").waitFor({ state: "detached", timeout: 20_000 });
});
