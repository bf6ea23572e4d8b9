// @vitest-environment node
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { NodeIO } from "@gltf-transform/core";
import { VISEMES } from "./lipsync";

const FILE = fileURLToPath(new URL("../../public/assets/ai-interviewer.glb", import.meta.url));

describe("the interviewer's model", async () => {
  const bytes = readFileSync(FILE);
  const doc = await new NodeIO().readBinary(new Uint8Array(bytes));
  const root = doc.getRoot();
  const targetsOf = (name: string): string[] =>
    (root
      .listMeshes()
      .find((m) => m.getName() === name)
      ?.getExtras().targetNames as string[]) ?? [];
  const mouth = [...VISEMES.map((v) => `viseme_${v}`), "jawOpen"];

  it("stays small", () => expect(bytes.length).toBeLessThan(300 * 1024));

  it.each(["Head", "Teeth", "Tongue"])("%s holds every viseme and the jaw", (name) => expect(targetsOf(name)).toEqual(expect.arrayContaining(mouth)));

  it.each(["Head", "Eyelashes", "EyeOcclusion"])("%s holds both blinks", (name) =>
    expect(targetsOf(name)).toEqual(expect.arrayContaining(["eyeBlinkLeft", "eyeBlinkRight"])),
  );

  it("names as many targets as each mesh has, and the visemes move the mouth differently", () => {
    for (const mesh of root.listMeshes()) {
      const prim = mesh.listPrimitives()[0]!;
      expect(prim.listTargets().length, mesh.getName()).toBe(((mesh.getExtras().targetNames as string[]) ?? []).length);
    }
    const head = root
      .listMeshes()
      .find((m) => m.getName() === "Head")!
      .listPrimitives()[0]!;
    const names = targetsOf("Head");
    const shape = (n: string) => Array.from(head.listTargets()[names.indexOf(n)]!.getAttribute("POSITION")!.getArray()!);
    const moved = (a: number[]) => a.some((x) => x !== 0);
    expect(moved(shape("viseme_sil"))).toBe(false);
    const others = mouth.filter((n) => n !== "viseme_sil").map((n) => shape(n).join());
    expect(new Set(others).size).toBe(others.length);
    expect(moved(shape("eyeBlinkLeft"))).toBe(true);
  });

  it("loops one idle clip", () => expect(root.listAnimations().map((a) => a.getName())).toEqual(["avaturn_animation"]));
});
