// The angle snap step: a slider and a number box showing one value, saved when committed.
import { useEffect, useState } from 'preact/hooks';
import { MAX_SNAP_STEP, MIN_SNAP_STEP } from '../shared/config';
import { changeGeneral } from './generalSave';
import { general } from './state';

/** A typed step brought into the range the configuration keeps. */
export function clampStep(value: number): number {
  return Math.min(MAX_SNAP_STEP, Math.max(MIN_SNAP_STEP, value));
}

/** The value a committed box gives: the saved value for an empty or unusable text, else the text clamped. */
export function committedStep(text: string, saved: number): number {
  if (text.trim() === '') return saved;
  const n = Number(text);
  return Number.isFinite(n) ? clampStep(n) : saved;
}

export function AngleSnapInput() {
  const saved = general.value.angleSnapStep;
  const [value, setValue] = useState(saved);
  const [text, setText] = useState(String(saved));

  // A new stored value (or one chosen here) replaces what is shown.
  useEffect(() => {
    setValue(saved);
    setText(String(saved));
  }, [saved]);

  const commit = (next: number) => {
    setValue(next);
    setText(String(next));
    if (next !== saved) changeGeneral('angleSnapStep', next, 'Failed to save snap step setting:');
  };

  return (
    <div class="st-snap">
      <input
        type="range"
        class="st-snap-slider"
        min={MIN_SNAP_STEP}
        max={MAX_SNAP_STEP}
        step={1}
        value={value}
        onInput={(e) => {
          const v = clampStep(Number(e.currentTarget.value));
          setValue(v);
          setText(String(v));
        }}
        onChange={(e) => commit(clampStep(Number(e.currentTarget.value)))}
      />
      <label class="st-snap-box">
        <input
          type="text"
          inputMode="numeric"
          class="st-snap-number"
          value={text}
          onInput={(e) => {
            const raw = e.currentTarget.value;
            setText(raw);
            if (raw.trim() === '') return;
            const n = Number(raw);
            if (Number.isFinite(n)) setValue(clampStep(n));
          }}
          onBlur={(e) => commit(committedStep(e.currentTarget.value, saved))}
          onKeyDown={(e) => {
            if (e.key === 'Enter') commit(committedStep(e.currentTarget.value, saved));
          }}
        />
        <span class="st-snap-suffix">°</span>
      </label>
    </div>
  );
}
