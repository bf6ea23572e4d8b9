/** Shows a desktop notification; inside the host the page's Notification becomes a system one. */
export function showDesktopNotification(input: { title: string; body?: string } | string): void {
  try {
    const { title, body } = typeof input === "string" ? { title: input, body: undefined } : input;
    if (typeof Notification === "undefined") return;
    new Notification(title, body === undefined ? undefined : { body });
  } catch {
    // callers ignore every failure
  }
}
