// Object URLs of fetched bytes, tied to the component that shows them: the download is aborted
// and the URL revoked when the component unmounts (a preview closes, a card scrolls away) or the
// source changes, so closed previews hold neither memory nor a running transfer.
import { useEffect, useState } from "react";

export interface BlobUrlState {
  url: string | null;
  loading: boolean;
  error: unknown;
}

/** Loads a blob while `key` is set and answers an object URL for it. */
export function useBlobUrl(key: string | null, load: (signal: AbortSignal) => Promise<Blob>): BlobUrlState {
  const [state, setState] = useState<BlobUrlState>({ url: null, loading: !!key, error: null });
  useEffect(() => {
    if (!key) {
      setState({ url: null, loading: false, error: null });
      return;
    }
    const abort = new AbortController();
    let url: string | null = null;
    setState({ url: null, loading: true, error: null });
    load(abort.signal).then(
      (blob) => {
        if (abort.signal.aborted) return;
        url = URL.createObjectURL(blob);
        setState({ url, loading: false, error: null });
      },
      (error) => {
        if (!abort.signal.aborted) setState({ url: null, loading: false, error });
      },
    );
    return () => {
      abort.abort();
      if (url) URL.revokeObjectURL(url);
    };
    // `load` is a fresh closure each render; the key names what it loads.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return state;
}

/** Loads any value (bytes, text) while `key` is set; aborted on unmount or a new key. */
export function useLoaded<T>(key: string | null, load: (signal: AbortSignal) => Promise<T>): { value: T | null; loading: boolean; error: unknown } {
  const [state, setState] = useState<{ value: T | null; loading: boolean; error: unknown }>({ value: null, loading: !!key, error: null });
  useEffect(() => {
    if (!key) {
      setState({ value: null, loading: false, error: null });
      return;
    }
    const abort = new AbortController();
    setState({ value: null, loading: true, error: null });
    load(abort.signal).then(
      (value) => !abort.signal.aborted && setState({ value, loading: false, error: null }),
      (error) => !abort.signal.aborted && setState({ value: null, loading: false, error }),
    );
    return () => abort.abort();
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [key]);
  return state;
}
