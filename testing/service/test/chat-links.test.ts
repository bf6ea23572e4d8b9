import { after, before, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { FIXTURE_PNG, parsePreview } from "../src/routes/chat-links.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
const auth = () => ({ token: d.ctx.auth.issue(IDS.users.member).accessToken });

describe("link previews", () => {
  const pages = [
    {
      name: "og: tags win over the title; entities decoded",
      html: `<title>Plain</title><meta property="og:title" content="Tom &amp; Jerry"><meta content="Desc" name="description"><meta property="og:site_name" content='Site'>`,
      want: { title: "Tom & Jerry", description: "Desc", siteName: "Site", imageUrl: null },
    },
    {
      name: "the title alone",
      html: `<html><head><title> Only title </title></head></html>`,
      want: { title: "Only title", description: null, siteName: null, imageUrl: null },
    },
    { name: "nothing to show", html: `<html><body>hi</body></html>`, want: { title: null, description: null, siteName: null, imageUrl: null } },
  ];
  for (const c of pages) {
    it(`parses ${c.name}`, () => {
      const p = parsePreview("http://example.org/a", c.html);
      assert.deepEqual({ title: p.title, description: p.description, siteName: p.siteName, imageUrl: p.imageUrl }, c.want);
      assert.equal(p.domain, "example.org");
    });
  }

  it("previews its own fixture page and serves its image; any other address answers null", async () => {
    const own = d.url + "/__fixtures/link/release-notes";
    const p = (await call("GET", "/link-preview?url=" + encodeURIComponent(own), auth())).json;
    assert.equal(p.title, "Release notes & fixes");
    assert.equal(p.siteName, "Corvanta Docs");
    const img = await fetch(d.url + "/link-preview/image?url=" + encodeURIComponent(p.imageUrl), { headers: { authorization: "Bearer " + auth().token } });
    assert.deepEqual(Buffer.from(await img.arrayBuffer()), FIXTURE_PNG);
    for (const other of [
      "https://unreachable.example/",
      "http://10.0.0.1:" + new URL(d.url).port + "/__fixtures/link/release-notes",
      "file:///etc/passwd",
      "not a url",
    ]) {
      const res = await call("GET", "/link-preview?url=" + encodeURIComponent(other), auth());
      assert.equal(res.status, 200);
      assert.equal(res.json, null, other);
    }
    const refused = await fetch(d.url + "/link-preview/image?url=" + encodeURIComponent("https://unreachable.example/x.png"), {
      headers: { authorization: "Bearer " + auth().token },
    });
    assert.equal(refused.status, 404);
  });
});
