import type { ReactElement } from 'react';

// Solid marks inside stroke icons: the dots of the palette and list, the export letters.
const dot = (cx: number, cy: number) => <circle key={`${cx},${cy}`} cx={cx} cy={cy} r={1.1} fill="currentColor" stroke="none" />;

const page = <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z M14 3v5h5" />;

const label = (text: string) => (
  <text x={12} y={17.2} fontSize={5.6} fontWeight={800} fontFamily="system-ui, sans-serif" textAnchor="middle" fill="currentColor" stroke="none">
    {text}
  </text>
);

const floppy = (d: string) => <path d={d} />;

function radial(count: number, inner: number, outer: number): string {
  let d = '';
  for (let k = 0; k < count; k++) {
    const a = (k * 2 * Math.PI) / count;
    const [c, s] = [Math.cos(a), Math.sin(a)];
    d += `M${(12 + inner * c).toFixed(2)} ${(12 + inner * s).toFixed(2)}L${(12 + outer * c).toFixed(2)} ${(12 + outer * s).toFixed(2)}`;
  }
  return d;
}

const drawings = {
  new: [page, <path key="p" d="M12 11v6M9 14h6" />],
  open: [<path key="f" d="M4 20a1 1 0 0 1-1-1V6a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2v2 M4 20l2.6-8.2A1.5 1.5 0 0 1 8 10.8h13.2l-2.7 8.2a1.5 1.5 0 0 1-1.4 1z" />],
  save: [
    floppy('M5 3h11l5 5v11a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2z'),
    <path key="s" d="M7 3v5h8V3 M7 21v-7h10v7" />,
  ],
  'save-as': [
    floppy('M13 4H5a2 2 0 0 0-2 2v13a2 2 0 0 0 2 2h13a2 2 0 0 0 2-2v-8'),
    <path key="s" d="M7 4v4h5 M7 21v-6h10v6" />,
    <circle key="c" cx={19} cy={5} r={2.6} />,
  ],
  pdf: [page, label('PDF')],
  docx: [page, label('DOC')],
  html: [page, <path key="b" d="M10 12l-2.5 2.5L10 17 M14 12l2.5 2.5L14 17" />],
  split: [<rect key="r" x={3} y={3} width={18} height={18} rx={2} />, <path key="l" d="M12 3v18" />],
  edit: [
    <path key="s" d="M11 4H6a2 2 0 0 0-2 2v12a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-5" />,
    <path key="p" d="M17.6 2.6a2.1 2.1 0 0 1 3 3L12 14.2l-4 1 1-4z" />,
  ],
  eye: [<path key="e" d="M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z" />, <circle key="p" cx={12} cy={12} r={3} />],
  sun: [<circle key="c" cx={12} cy={12} r={4} />, <path key="r" d={radial(8, 7, 9.5)} />],
  moon: [<path key="m" d="M20.5 13.2A8.5 8.5 0 1 1 10.8 3.5a6.6 6.6 0 0 0 9.7 9.7z" />],
  palette: [
    <path key="p" d="M12 3a9 9 0 0 0 0 18c1.1 0 1.9-.8 1.9-1.9 0-.5-.2-.9-.5-1.3a1.9 1.9 0 0 1 1.4-3.2h2.3A3.9 3.9 0 0 0 21 10.7C21 6.4 17 3 12 3z" />,
    dot(7.5, 11),
    dot(9.5, 7),
    dot(14.5, 7),
    dot(17, 10.5),
  ],
  sparkle: [<path key="s" d="M12 3l2.1 6.9L21 12l-6.9 2.1L12 21l-2.1-6.9L3 12l6.9-2.1z" />],
  'sidebar-left': [<rect key="r" x={3} y={3} width={18} height={18} rx={2} />, <path key="l" d="M9 3v18" />],
  search: [<circle key="c" cx={11} cy={11} r={7} />, <path key="h" d="M20.5 20.5l-4.6-4.6" />],
  command: [<path key="c" d="M9 9V6a3 3 0 1 0-3 3h12a3 3 0 1 0-3-3v12a3 3 0 1 0 3-3H6a3 3 0 1 0 3 3z" />],
  focus: [
    <path key="b" d="M3 8V5a2 2 0 0 1 2-2h3 M16 3h3a2 2 0 0 1 2 2v3 M21 16v3a2 2 0 0 1-2 2h-3 M8 21H5a2 2 0 0 1-2-2v-3" />,
    <circle key="c" cx={12} cy={12} r={2.5} />,
  ],
  'chevron-right': [<path key="c" d="M9 6l6 6-6 6" />],
  'chevron-down': [<path key="c" d="M6 9l6 6 6-6" />],
  x: [<path key="x" d="M18 6L6 18 M6 6l12 12" />],
  check: [<path key="c" d="M20 6L9 17l-5-5" />],
  circle: [<circle key="c" cx={12} cy={12} r={9} />],
  list: [<path key="l" d="M9 6h12 M9 12h12 M9 18h12" />, dot(4.5, 6), dot(4.5, 12), dot(4.5, 18)],
  outline: [<path key="l" d="M3 5h18 M6 10h15 M9 15h12 M12 20h9" />],
  plus: [<path key="p" d="M12 5v14 M5 12h14" />],
  cog: [
    <circle key="w" cx={12} cy={12} r={6.5} />,
    <circle key="h" cx={12} cy={12} r={2.5} />,
    <path key="t" d={radial(8, 6.5, 9.5)} />,
  ],
  'file-text': [page, <path key="t" d="M8.5 13h7 M8.5 17h5" />],
  folder: [<path key="f" d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z" />],
  clock: [<circle key="c" cx={12} cy={12} r={9} />, <path key="h" d="M12 7v5l3.2 2" />],
} satisfies Record<string, ReactElement[]>;

export type IconName = keyof typeof drawings;

function isIconName(name: string): name is IconName {
  return Object.hasOwn(drawings, name);
}

export interface IconProps {
  name: IconName | (string & {});
  /** Width and height in px. */
  size?: number;
  className?: string;
}

/** A stroke icon on a 24 × 24 grid in the current text colour; an unknown name draws an empty frame. */
export function Icon({ name, size = 16, className }: IconProps) {
  return (
    <svg
      className={className}
      data-icon={name}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      strokeWidth={2}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {isIconName(name) ? drawings[name].map((part, i) => <g key={i}>{part}</g>) : null}
    </svg>
  );
}
