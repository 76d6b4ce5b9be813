import { Component, type ErrorInfo, type ReactNode } from 'react';
import './paneBoundary.css';

export interface PaneBoundaryProps {
  /** The place as the message names it: "editor", "preview", "outline". */
  place: string;
  /** The boundary tries its children again whenever this changes (the tab shown, say). */
  resetKey?: unknown;
  children: ReactNode;
}

interface PaneBoundaryState {
  failed: boolean;
  resetKey: unknown;
}

/**
 * Keeps an error thrown while one pane renders or runs its effects inside that
 * pane. React takes down the whole page for an error no boundary catches, and
 * a blank window hides every other tab with it; the documents' text lives in
 * the tab list and the recovery journal, not in a pane, so nothing typed goes
 * with a pane that failed.
 */
export class PaneBoundary extends Component<PaneBoundaryProps, PaneBoundaryState> {
  state: PaneBoundaryState = { failed: false, resetKey: this.props.resetKey };

  static getDerivedStateFromError(): Partial<PaneBoundaryState> {
    return { failed: true };
  }

  static getDerivedStateFromProps(props: PaneBoundaryProps, state: PaneBoundaryState): Partial<PaneBoundaryState> | null {
    return props.resetKey === state.resetKey ? null : { failed: false, resetKey: props.resetKey };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    // The page has no other log; the web inspector shows this one.
    console.error(`The ${this.props.place} failed`, error, info.componentStack);
  }

  private readonly retry = () => this.setState({ failed: false });

  render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    return (
      <div className="pane-failure" role="alert">
        <p>Something went wrong in the {this.props.place}.</p>
        <button onClick={this.retry}>Try again</button>
      </div>
    );
  }
}
