import { describe, expect, it, vi } from "vitest";
import { InterviewVoice, speechBlob } from "./voice";

describe("Zav's voice", () => {
  it("makes an audio blob of the decoded bytes and refuses any other type", () => {
    const blob = speechBlob(btoa("RIFF1234"), "audio/wav");
    expect(blob?.type).toBe("audio/wav");
    expect(blob?.size).toBe(8);
    expect(speechBlob(btoa("<svg/>"), "image/svg+xml")).toBeNull();
    expect(speechBlob(btoa("x"), "text/html;audio/wav")).toBeNull();
  });

  it.each([
    ["a type that is not audio", async () => ({ audioBase64: btoa("<b>"), mimeType: "text/html" })],
    ["a failed request", async () => Promise.reject(new Error("offline"))],
  ])("cancels silently on %s", async (_name, fetchSpeech) => {
    const created = vi.spyOn(URL, "createObjectURL");
    const voice = new InterviewVoice(fetchSpeech);
    await voice.speak("Hello there");
    expect(voice.element).toBeNull();
    expect(voice.snapshot().speaking).toBe(false);
    expect(created).not.toHaveBeenCalled();
    created.mockRestore();
  });
});
