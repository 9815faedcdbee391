/** The brand mark: a shield with a check, then "mossgate." in the wordmark face. */
export function BrandLockup() {
  return (
    <span class="brand-lockup">
      <svg
        class="brand-icon"
        viewBox="0 0 96 96"
        width="96"
        height="96"
        aria-hidden="true"
        focusable="false"
      >
        <path d="M48 18 70 27V45C70 60 60 71 48 78 36 71 26 60 26 45V27Z" fill="#8f402c" />
        <path
          d="m38 46 7 7 14-14"
          fill="none"
          stroke="#faf3ee"
          stroke-width="4"
          stroke-linecap="round"
          stroke-linejoin="round"
        />
      </svg>
      <span class="brand-name">mossgate</span>
      <span class="brand-dot">.</span>
    </span>
  );
}
