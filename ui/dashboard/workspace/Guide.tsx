/** A numbered list of steps, each a bold title over a line. */
export function Guide({ steps }: { steps: readonly (readonly [string, string])[] }) {
  return (
    <ol class="guide">
      {steps.map(([title, line]) => (
        <li key={title}>
          <strong>{title}</strong>
          <span>{line}</span>
        </li>
      ))}
    </ol>
  );
}
