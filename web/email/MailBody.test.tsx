// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { MailBody } from "./MailBody";

const opened = vi.hoisted(() => [] as string[]);
vi.mock("@/native/opener", () => ({ openExternal: async (url: string) => void opened.push(url) }));
const fetched = vi.hoisted(() => [] as string[]);
vi.mock("@/api/client", () => ({ downloadBinary: async (path: string) => (fetched.push(path), new Blob(["png"], { type: "image/png" })) }));

afterEach(() => {
  cleanup();
  opened.length = 0;
  fetched.length = 0;
});

function show(html: string) {
  const { getByTestId } = render(<MailBody html={html} messageId="m1" />);
  return getByTestId("mail-body").shadowRoot!;
}

describe("mail body", () => {
  it.each([
    ["a web link opens outside", '<a href="https://partner.test/offer">go</a>', ["https://partner.test/offer"]],
    ["a mail link opens outside", '<a href="mailto:zoe@partner.test">mail</a>', ["mailto:zoe@partner.test"]],
    ["a relative link does nothing", '<a href="/settings">go</a>', []],
    ["a script link does nothing", '<a href="javascript:window.top.pwned=1">go</a>', []],
    ["a click beside links does nothing", "<p>go</p>", []],
  ])("%s, and the window never navigates", (_c, html, urls) => {
    const root = show(html);
    const target = root.querySelector("a, p")!;
    const click = new MouseEvent("click", { bubbles: true, cancelable: true, composed: true });
    target.dispatchEvent(click);
    expect(click.defaultPrevented).toBe(true);
    expect(opened).toEqual(urls);
  });

  it("loads an inline image of the message's own attachment path as a blob, from the service's path", async () => {
    URL.createObjectURL = vi.fn(() => "blob:inline");
    URL.revokeObjectURL = vi.fn();
    const root = show('<img alt="chart" src="/api/email/messages/m1/attachments/a2"><img alt="remote" src="https://tracker.test/p.gif">');
    await vi.waitFor(() => expect(root.querySelector("img")?.getAttribute("src")).toBe("blob:inline"));
    expect(fetched).toEqual(["/email/messages/m1/attachments/a2"]);
    expect(root.querySelectorAll("img")).toHaveLength(1);
    expect(root.textContent).toContain("remote");
  });

  it("keeps the app's styles out and the mail's own colours in", () => {
    const root = show('<p style="color: rgb(200, 0, 0)">red</p>');
    expect(root.querySelector("p")!.style.color).toBe("rgb(200, 0, 0)");
    expect(root.querySelector("style, link")).toBeNull();
  });
});
