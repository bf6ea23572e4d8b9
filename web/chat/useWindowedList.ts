// Draws only the rows near the view of a long message list. Rows are measured as they are drawn
// (an estimate stands in until then) and spacers stand in for the rest. The view is held by an
// anchor, the row at its top and how far into it, so rows measured, added or loaded above never
// move what the reader sees; near the bottom the list follows the newest row instead.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { indexAt, prefixSums, rangeOf, ROW_ESTIMATE_PX } from "./windowing";

/** How far beyond the view rows are drawn (so short hops and hovers find them in place). */
export const OVERSCAN_PX = 1600;
/** The first frame draws little beyond the view, so a channel shows at once; the rest follows. */
export const FIRST_OVERSCAN_PX = 200;
const WIDEN_AFTER_MS = 100;

interface Anchor {
  id: string;
  /** From the row's top to the view's top (negative: the view starts above the row). */
  delta: number;
}

const nextFrame = () => new Promise<void>((r) => requestAnimationFrame(() => r()));

export function useWindowedList(ids: string[], followPx: number) {
  const scroller = useRef<HTMLDivElement>(null);
  const rows = useRef<HTMLDivElement>(null);
  const heights = useRef(new Map<string, number>());
  const atBottom = useRef(true);
  const anchor = useRef<Anchor | null>(null);
  // The scroll position this list set itself: its scroll event says nothing about the reader, and
  // reading the anchor back from it (while estimates and the drawn rows disagree) would move it.
  const own = useRef<number | null>(null);
  const setTop = (el: HTMLElement, top: number) => {
    el.scrollTop = top;
    own.current = el.scrollTop;
  };
  const idsRef = useRef(ids);
  idsRef.current = ids;
  const [tick, setTick] = useState(0);
  const [showJump, setShowJump] = useState(false);
  const [wide, setWide] = useState(false);
  // Counted from the first rows, not from the mount: a list that waits for its read (a thread just
  // opened) would otherwise widen as the answer comes and draw its first rows with the wide margin.
  const hasRows = ids.length > 0;
  useEffect(() => {
    if (!hasRows) return;
    const t = setTimeout(() => setWide(true), WIDEN_AFTER_MS);
    return () => clearTimeout(t);
  }, [hasRows]);
  const offsets = useMemo(() => prefixSums(ids, (id) => heights.current.get(id)), [ids, tick]); // eslint-disable-line react-hooks/exhaustive-deps
  const offsetsRef = useRef(offsets);
  offsetsRef.current = offsets;

  // Where the rows begin inside the scroller (below the "Load older" button and the date line).
  const rowsTop = () => rows.current?.offsetTop ?? 0;

  const restore = useCallback(() => {
    const el = scroller.current;
    if (!el) return;
    if (atBottom.current) {
      setTop(el, el.scrollHeight);
      return;
    }
    const a = anchor.current;
    const idx = a ? idsRef.current.indexOf(a.id) : -1;
    if (a && idx >= 0) setTop(el, rowsTop() + offsetsRef.current[idx]! + a.delta);
  }, []);

  // One observer for every drawn row. A row that changed above the anchor (or was just drawn in
  // place of its estimate) moved everything below it: the view moves with it before it is painted.
  const observer = useMemo(
    () =>
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver((entries) => {
            const sc = scroller.current;
            // Rows before the anchor row are above the view, wherever the estimates drew them.
            const anchorIdx = anchor.current ? idsRef.current.indexOf(anchor.current.id) : -1;
            const index = anchorIdx >= 0 ? new Map(idsRef.current.map((id, i) => [id, i])) : null;
            let shift = 0;
            let changed = false;
            for (const e of entries) {
              const row = e.target as HTMLElement;
              const id = row.dataset.rowId;
              // Fractional heights: whole pixels would add up to a drift over many rows.
              const h = e.borderBoxSize?.[0]?.blockSize ?? row.getBoundingClientRect().height;
              if (!id || h <= 0) continue;
              const old = heights.current.get(id);
              if (old === h) continue;
              heights.current.set(id, h);
              changed = true;
              const above = index ? (index.get(id) ?? Infinity) < anchorIdx : !!sc && row.offsetTop < sc.scrollTop;
              if (above) shift += h - (old ?? ROW_ESTIMATE_PX);
            }
            if (!changed) return;
            offsetsRef.current = prefixSums(idsRef.current, (id) => heights.current.get(id));
            if (sc && atBottom.current) setTop(sc, sc.scrollHeight);
            else if (sc && shift) setTop(sc, sc.scrollTop + shift);
            setTick((t) => t + 1);
          }),
    [],
  );
  const refs = useRef(new Map<string, (el: HTMLElement | null) => void | (() => void)>());
  const measureRef = useCallback(
    (id: string) => {
      let fn = refs.current.get(id);
      if (!fn) {
        fn = (el) => {
          if (!el || !observer) return;
          observer.observe(el);
          return () => {
            observer.unobserve(el);
            refs.current.delete(id);
          };
        };
        refs.current.set(id, fn);
      }
      return fn;
    },
    [observer],
  );

  // New or loaded rows keep the anchor (or the bottom) in place.
  useLayoutEffect(restore, [ids, restore]);

  const onScroll = useCallback(() => {
    const el = scroller.current;
    if (!el) return;
    const near = el.scrollHeight - el.scrollTop - el.clientHeight <= followPx;
    if (own.current !== null && Math.abs(el.scrollTop - own.current) < 1) {
      // Following the bottom stays on; an anchor placed away from it stays where it was put.
      if (near) atBottom.current = true;
      return;
    }
    own.current = null;
    atBottom.current = near;
    setShowJump(!near);
    const y = el.scrollTop - rowsTop();
    const idx = indexAt(offsetsRef.current, y);
    const prev = anchor.current;
    anchor.current = idx >= 0 ? { id: idsRef.current[idx]!, delta: y - offsetsRef.current[idx]! } : null;
    if (!prev || prev.id !== anchor.current?.id || Math.abs(prev.delta - (anchor.current?.delta ?? 0)) > 40) setTick((t) => t + 1);
  }, [followPx]);

  const toBottom = useCallback(() => {
    atBottom.current = true;
    setShowJump(false);
    restore();
    setTick((t) => t + 1);
  }, [restore]);

  /** Brings a loaded row to the middle of the view; false when it is not among the rows. */
  const centre = useCallback(
    async (id: string) => {
      const el = scroller.current;
      if (!el || !idsRef.current.includes(id)) return false;
      atBottom.current = false;
      setShowJump(true);
      anchor.current = { id, delta: -(el.clientHeight / 2 - (heights.current.get(id) ?? ROW_ESTIMATE_PX) / 2) };
      restore();
      setTick((t) => t + 1);
      await nextFrame();
      await nextFrame();
      scroller.current?.querySelector<HTMLElement>(`[data-row-id="${CSS.escape(id)}"]`)?.scrollIntoView({ block: "center" });
      return true;
    },
    [restore],
  );

  // The rows to draw: around the anchor, or the last ones while following the bottom.
  const el = scroller.current;
  const viewHeight = el?.clientHeight || (typeof window === "undefined" ? 800 : window.innerHeight);
  const total = offsets[offsets.length - 1]!;
  const a = anchor.current;
  const anchorIdx = a ? ids.indexOf(a.id) : -1;
  const top = atBottom.current || anchorIdx < 0 ? Math.max(0, total - viewHeight) : offsets[anchorIdx]! + a!.delta;
  const { start, end } = rangeOf(offsets, top, viewHeight, wide ? OVERSCAN_PX : FIRST_OVERSCAN_PX);

  return {
    scroller,
    rows,
    start,
    end,
    /** Heights standing in for the rows not drawn above and below. */
    before: offsets[start] ?? 0,
    after: total - (offsets[end] ?? total),
    measureRef,
    onScroll,
    showJump,
    toBottom,
    centre,
  };
}
