import { Component, type ReactNode } from "react";
import { friendlyAuthMessage } from "@/api/errors";
import { ErrorPanel } from "@/ui/misc";

/** Keeps a page that throws while rendering from taking the layout down. */
export class ErrorBoundary extends Component<{ children: ReactNode; resetKey?: unknown }, { error: unknown; key: unknown }> {
  state = { error: null as unknown, key: undefined as unknown };

  static getDerivedStateFromError(error: unknown) {
    return { error };
  }

  static getDerivedStateFromProps(props: { resetKey?: unknown }, state: { error: unknown; key: unknown }) {
    if (props.resetKey !== state.key) return { error: null, key: props.resetKey };
    return null;
  }

  componentDidCatch(error: unknown) {
    console.error("App error:", error);
  }

  render() {
    if (this.state.error) return <ErrorPanel message={friendlyAuthMessage(this.state.error, "Please restart the app and try again.")} />;
    return this.props.children;
  }
}
