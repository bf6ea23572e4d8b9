import { expect, it } from "vitest";
import { sessionDeviceLabel } from "./device-label";

const WIN_CHROME = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36";
it.each([
  { deviceName: "Desktop app (Linux)", userAgent: WIN_CHROME, label: "Desktop app (Linux)" },
  { deviceName: "", userAgent: "corvanta/1.3.9", label: "Desktop app" },
  { deviceName: null, userAgent: `${WIN_CHROME} Edg/120.0`, label: "Edge (Windows)" },
  { deviceName: null, userAgent: "Mozilla/5.0 (X11; Linux x86_64) Chrome/120.0 Safari/537.36 OPR/105.0", label: "Opera (Linux)" },
  { deviceName: null, userAgent: "Mozilla/5.0 (Macintosh; Intel Mac OS X 14.0; rv:121.0) Gecko/20100101 Firefox/121.0", label: "Firefox (macOS)" },
  { deviceName: "", userAgent: WIN_CHROME, label: "Chrome (Windows)" },
  { deviceName: null, userAgent: "Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Version/17.0 Mobile Safari/604.1", label: "Safari (iOS)" },
  { deviceName: null, userAgent: "Chrome/120.0", label: "Chrome" },
  { deviceName: null, userAgent: "okhttp/4.12 some client lib extra", label: "okhttp/4.12 some client" },
  { deviceName: "  ", userAgent: "", label: "Unknown device" },
  { deviceName: undefined, userAgent: undefined, label: "Unknown device" },
])("$userAgent ($deviceName) → $label", ({ label, ...s }) => expect(sessionDeviceLabel(s)).toBe(label));
