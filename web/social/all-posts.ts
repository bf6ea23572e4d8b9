// Every post of a list: pages of 200, each after the previous page's last post, at most 25 of them.
import type { Post } from "./api";

export const PAGE = 200;
export const MAX_PAGES = 25;

export async function loadAllPosts(page: (take: number, cursor: string | undefined) => Promise<Post[]>): Promise<Post[]> {
  const all: Post[] = [];
  let cursor: string | undefined;
  for (let i = 0; i < MAX_PAGES; i++) {
    const got = await page(PAGE, cursor);
    all.push(...got);
    if (got.length < PAGE) break;
    cursor = got[got.length - 1]!.id;
  }
  return all;
}
