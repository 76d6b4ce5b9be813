import './toast.css';

export function Toast({ message }: { message: string | null }) {
  if (message === null) return null;
  return (
    <div className="toast" role="status">
      {message}
    </div>
  );
}
