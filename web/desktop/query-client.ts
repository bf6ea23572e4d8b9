// The data cache: no refetch on focus, no retry unless a query asks; failures become toasts.
import { MutationCache, QueryCache, QueryClient } from "@tanstack/react-query";
import { errorToast, throttledErrorToast } from "@/store/toasts";

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: { queries: { refetchOnWindowFocus: false, retry: false } },
    queryCache: new QueryCache({
      onError: (error, query) => {
        if (query.meta?.suppressErrorToast) return;
        throttledErrorToast(error);
      },
    }),
    mutationCache: new MutationCache({
      onError: (error, _v, _c, mutation) => {
        if (mutation.meta?.suppressErrorToast) return;
        errorToast(error);
      },
    }),
  });
}
