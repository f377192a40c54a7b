// The language drop-down: the catalogue's locales by their display names.
import { Check, ChevronDown } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { availableLocales, chooseLocale, locale } from '../shared/i18n';

/** Each locale's name in its own language. */
const DISPLAY_NAMES: Readonly<Record<string, string>> = { 'zh-CN': '简体中文', en: 'English' };

function displayName(code: string): string {
  return DISPLAY_NAMES[code] ?? code;
}

export function LanguagePicker() {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const current = locale.value;

  // A click outside closes the list; a click inside re-arms the one-shot listener.
  useEffect(() => {
    if (!open) return;
    const onClick = (event: MouseEvent) => {
      if (root.current?.contains(event.target as Node)) document.addEventListener('click', onClick, { once: true });
      else setOpen(false);
    };
    const arm = setTimeout(() => document.addEventListener('click', onClick, { once: true }));
    return () => {
      clearTimeout(arm);
      document.removeEventListener('click', onClick);
    };
  }, [open]);

  const choose = (code: string) => {
    setOpen(false);
    if (code !== current) void chooseLocale(code);
  };

  return (
    <div class="st-dropdown" ref={root} data-setting="language">
      <button type="button" class="st-dropdown-button" aria-haspopup="listbox" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span>{displayName(current)}</span>
        <ChevronDown size={14} class={`st-chevron${open ? ' open' : ''}`} />
      </button>
      {open && (
        <ul class="st-dropdown-list" role="listbox">
          {availableLocales.map((code) => (
            <li role="option" aria-selected={code === current} data-value={code} onClick={() => choose(code)}>
              <span class="st-check">{code === current && <Check size={14} />}</span>
              {displayName(code)}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
