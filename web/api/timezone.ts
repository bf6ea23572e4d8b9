// The organisation's time zone: while set, every date shown without a zone of its own uses it.
let displayZone: string | null = null;
let patched = false;

export function isValidTimeZone(zone: string | null | undefined): zone is string {
  if (!zone) return false;
  try {
    new Intl.DateTimeFormat("en-US", { timeZone: zone });
    return true;
  } catch {
    return false;
  }
}

export function getDisplayTimeZone(): string | null {
  return displayZone;
}

export function supportedTimeZones(): string[] {
  const fn = (Intl as unknown as { supportedValuesOf?: (k: string) => string[] }).supportedValuesOf;
  try {
    const list = fn ? fn("timeZone") : [];
    return list.length ? list : ["UTC"];
  } catch {
    return ["UTC"];
  }
}

type LocaleFn = (this: Date, locales?: string | string[], options?: Intl.DateTimeFormatOptions) => string;

function install(): void {
  if (patched) return;
  patched = true;
  const proto = Date.prototype as unknown as Record<string, LocaleFn>;
  for (const name of ["toLocaleString", "toLocaleDateString", "toLocaleTimeString"]) {
    const original = proto[name]!;
    proto[name] = function (this: Date, locales?: string | string[], options?: Intl.DateTimeFormatOptions) {
      if (displayZone && !options?.timeZone) return original.call(this, locales, { ...(options ?? {}), timeZone: displayZone });
      return original.call(this, locales, options);
    };
  }
}

/** Sets the display zone from an organisation's zone; an unknown zone clears it. */
export function applyOrganisationTimeZone(zone: string | null | undefined): void {
  install();
  displayZone = isValidTimeZone(zone) ? zone : null;
}
