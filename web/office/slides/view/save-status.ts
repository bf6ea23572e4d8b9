// The save status text: "Saving..." on each change while connected, settling 700 ms after the last.
export type SaveText = "Saving..." | "Saved" | "Offline";

export class SaveStatus {
  text: SaveText;
  private timer: ReturnType<typeof setTimeout> | undefined;
  constructor(
    private connected: () => boolean,
    private onText: (t: SaveText) => void,
  ) {
    this.text = connected() ? "Saved" : "Offline";
  }
  private set(t: SaveText) {
    if (t === this.text) return;
    this.text = t;
    this.onText(t);
  }
  changed() {
    this.set(this.connected() ? "Saving..." : "Offline");
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.set(this.connected() ? "Saved" : "Offline"), 700);
  }
  connection() {
    clearTimeout(this.timer);
    this.set(this.connected() ? "Saved" : "Offline");
  }
  dispose() {
    clearTimeout(this.timer);
  }
}
