// What the slides suites share: a deck of one's own, opening it, the room's slide list as the double
// holds it, and a Node peer's slide list.
import type { Page } from "playwright-core";
import { control } from "../../lib/double.js";
import { apiAs, openOffice, row } from "./support.js";

export const DECK = "000000f1-0000-4000-8000-000000000003";

export async function newDeck(title: string, sample = false): Promise<string> {
  const { id } = await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "slides", title });
  if (sample) await control("POST", "/__control/office", { deck: id });
  return id as string;
}

export async function openDeck(page: Page, title: string) {
  await openOffice(page);
  await row(page, title)
    .getByRole("button", { name: `Open ${title}` })
    .click();
  await page.getByTestId("slide-canvas").waitFor();
}

export interface RoomElement {
  id: string;
  type?: string;
  x?: number;
  y?: number;
  w?: number;
  h?: number;
  text?: string;
  cells?: string[];
  [k: string]: unknown;
}
export interface RoomSlide {
  id: string;
  hidden?: boolean;
  notes?: string;
  elements: RoomElement[];
}
export const roomSlides = async (id: string): Promise<RoomSlide[]> => (await control("GET", `/__control/office/rooms/${id}`)).slides;

/** The element of the current slide with this id, as drawn. */
export const element = (page: Page, id: string) => page.locator(`[data-element-id="${id}"]`);
/** The drawn scale: screen pixels per slide pixel. */
export const drawnScale = async (page: Page) => (await page.getByTestId("slide-canvas").boundingBox())!.width / 960;
