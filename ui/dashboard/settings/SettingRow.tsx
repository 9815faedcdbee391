import type { ComponentChildren } from 'preact';

interface SettingRowProps {
  readonly title: string;
  readonly text: string;
  readonly children: ComponentChildren;
}

/** One row of a settings card: a title with a line of text, and its control. */
export function SettingRow({ title, text, children }: SettingRowProps) {
  return (
    <div class="setting-row">
      <span>
        <strong>{title}</strong>
        <small>{text}</small>
      </span>
      {children}
    </div>
  );
}
