// The 16 px line icons of the layout.
import type { JSX } from "solid-js";

function LineIcon(props: { children: JSX.Element; class?: string }) {
  return (
    <svg
      class={props.class}
      width="16"
      height="16"
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width="2"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
    >
      {props.children}
    </svg>
  );
}

export const HouseIcon = () => (
  <LineIcon>
    <path d="M3 10.5 12 3l9 7.5" />
    <path d="M5 9.5V21h14V9.5" />
    <path d="M10 21v-6h4v6" />
  </LineIcon>
);

export const BarChartIcon = () => (
  <LineIcon>
    <path d="M4 20h16" />
    <path d="M7 16v-5" />
    <path d="M12 16V6" />
    <path d="M17 16v-8" />
  </LineIcon>
);

export const TargetIcon = () => (
  <LineIcon>
    <circle cx="12" cy="12" r="9" />
    <circle cx="12" cy="12" r="5" />
    <circle cx="12" cy="12" r="1" />
  </LineIcon>
);

export const LorryIcon = () => (
  <LineIcon>
    <path d="M2 6h12v10H2z" />
    <path d="M14 10h4l4 4v2h-8" />
    <circle cx="6" cy="18" r="2" />
    <circle cx="18" cy="18" r="2" />
  </LineIcon>
);

export const ClipboardCheckIcon = () => (
  <LineIcon>
    <path d="M9 4h6v3H9z" />
    <path d="M9 5H6v16h12V5h-3" />
    <path d="m9 14 2 2 4-4" />
  </LineIcon>
);

export const CoinIcon = () => (
  <LineIcon>
    <circle cx="12" cy="12" r="9" />
    <path d="M10 7h3a2.5 2.5 0 0 1 0 5h-3V7z" />
    <path d="M8 15h6" />
    <path d="M10 12v5" />
  </LineIcon>
);

export const BellIcon = () => (
  <LineIcon>
    <path d="M6 16V11a6 6 0 0 1 12 0v5l2 2H4z" />
    <path d="M10 21h4" />
  </LineIcon>
);

export const GearIcon = () => (
  <LineIcon>
    <circle cx="12" cy="12" r="3" />
    <path d="M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1 7 17M17 7l2.1-2.1" />
  </LineIcon>
);

export const MessengerIcon = () => (
  <LineIcon>
    <path d="m21 4-3 16-6-5-3 3v-5l9-8-11 6-5-2z" />
  </LineIcon>
);

export const RefreshIcon = (props: { class?: string }) => (
  <LineIcon class={props.class}>
    <path d="M20 11a8 8 0 0 0-14.5-4.5L4 8" />
    <path d="M4 3v5h5" />
    <path d="M4 13a8 8 0 0 0 14.5 4.5L20 16" />
    <path d="M20 21v-5h-5" />
  </LineIcon>
);

export const SunIcon = () => (
  <LineIcon>
    <circle cx="12" cy="12" r="4" />
    <path d="M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4" />
  </LineIcon>
);

export const MoonIcon = () => (
  <LineIcon>
    <path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z" />
  </LineIcon>
);
