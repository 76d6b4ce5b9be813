import './toast.css';

/**
 * The short message over the bottom of the window. Its live region stays in
 * the page while empty: screen readers announce what changes inside a region
 * they already know, and miss one that appears with its text already in it.
 */
export function Toast({ message }: { message: string | null }) {
  return (
    <div className="toast-region" role="status" aria-live="polite">
      {message !== null && <div className="toast">{message}</div>}
    </div>
  );
}
