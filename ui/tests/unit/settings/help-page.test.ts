// The Help page's key rows come from the shared tool table: the page is
// expanded into plain elements (its components have no hooks) and read.
import { describe, expect, it, vi } from 'vitest';

vi.mock('../../../src/shared/host', () => ({ invoke: () => Promise.resolve(null) }));
// Icons draw with hooks; the page's text is what is read here.
vi.mock('lucide-preact', () => ({ ExternalLink: () => null }));

const { HelpPage } = await import('../../../src/settings/HelpPage');
const { t } = await import('../../../src/shared/i18n');
const { DEFAULT_SHORTCUTS, TOOLS } = await import('../../../src/shared/tools');

interface Element {
  type: string;
  props: { class?: string; children?: unknown };
}

/** The tree with every function component replaced by what it renders. */
function expand(node: unknown): unknown {
  if (Array.isArray(node)) return node.map(expand);
  if (typeof node !== 'object' || node === null || !('type' in node)) return node;
  const { type, props } = node as { type: unknown; props: Record<string, unknown> };
  if (typeof type === 'function') return expand(type(props));
  return { type, props: { ...props, children: expand(props.children) } };
}

function children(e: Element): unknown[] {
  return [e.props.children].flat(Infinity);
}

function elements(node: unknown): Element[] {
  if (Array.isArray(node)) return node.flatMap(elements);
  if (typeof node !== 'object' || node === null) return [];
  const e = node as Element;
  return [e, ...children(e).flatMap(elements)];
}

function text(node: unknown): string {
  if (Array.isArray(node)) return node.map(text).join('');
  if (typeof node === 'string' || typeof node === 'number') return String(node);
  if (typeof node !== 'object' || node === null) return '';
  return children(node as Element)
    .map(text)
    .join('');
}

const page = elements(expand(HelpPage()));
const withClass = (root: Element[], name: string) => root.filter((e) => e.props.class?.split(' ').includes(name));

describe('Help page from the shared tool table', () => {
  it('has one tool row per tool, in table order: its key cap, name and description', () => {
    const rows = withClass(page, 'st-help-tool').map((row) => {
      const inner = elements(row);
      return [
        withClass(inner, 'st-keycap').map(text).join(''),
        text(withClass(inner, 'st-help-tool-name')),
        text(withClass(inner, 'st-help-desc')),
      ];
    });
    expect(rows).toEqual(TOOLS.map((tool) => [tool.key, t(tool.label), t(`toolDesc.${tool.id}`)]));
  });

  it('shows the default global shortcuts and the cycling tools by their keys', () => {
    const rows = withClass(page, 'st-help-row').map((row) => text(withClass(elements(row), 'st-keys')));
    const key = (id: string) => TOOLS.find((tool) => tool.id === id)?.key;
    expect(rows).toEqual(
      expect.arrayContaining([
        DEFAULT_SHORTCUTS.toggleDrawing,
        DEFAULT_SHORTCUTS.clearDrawing,
        DEFAULT_SHORTCUTS.togglePenetration,
        key('eraser'),
        key('pen'),
        `${key('arrow')}–${key('line')}/${key('laser')}`,
      ]),
    );
  });
});
