// A tool's icon: its path data drawn as a stroke on a 24 × 24 grid.
export function ToolIcon(props: { path: string }) {
  return (
    <svg class="tool-icon" viewBox="0 0 24 24" width="20" height="20" aria-hidden="true" fill="none" stroke="currentColor" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">
      <path d={props.path} />
    </svg>
  )
}
