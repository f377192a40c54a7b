// The settings pages' building blocks: cards of rows, segmented choices and switches.
import type { ComponentChildren } from 'preact';

export function Card({ header, children }: { header?: string; children: ComponentChildren }) {
  return (
    <section class="st-card">
      {header !== undefined && <h3 class="st-card-header">{header}</h3>}
      {children}
    </section>
  );
}

export function Row({ label, line, children }: { label: ComponentChildren; line?: ComponentChildren; children?: ComponentChildren }) {
  return (
    <div class="st-row">
      <div class="st-row-main">
        <span class="st-label">{label}</span>
        {children}
      </div>
      {line !== undefined && line !== null && <p class="st-row-line">{line}</p>}
    </div>
  );
}

export interface SegmentsProps<V extends string> {
  name: string;
  value: V;
  options: readonly { value: V; label: string }[];
  onChoose: (value: V) => void;
}

export function Segments<V extends string>({ name, value, options, onChoose }: SegmentsProps<V>) {
  return (
    <div class="st-segments" role="radiogroup" data-setting={name}>
      {options.map((o) => (
        <button
          type="button"
          role="radio"
          aria-checked={o.value === value}
          class={`st-segment${o.value === value ? ' active' : ''}`}
          data-value={o.value}
          onClick={() => onChoose(o.value)}
        >
          {o.label}
        </button>
      ))}
    </div>
  );
}

export interface SwitchProps {
  name: string;
  on: boolean;
  label: string;
  disabled?: boolean;
  onFlip: () => void;
}

export function Switch({ name, on, label, disabled = false, onFlip }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      disabled={disabled}
      class={`st-switch${on ? ' on' : ''}`}
      data-setting={name}
      onClick={onFlip}
    >
      <span class="st-switch-knob" />
    </button>
  );
}
