import { describe, expect, it } from 'vitest';
import { sameSnapshot, type OverlayToolbarState } from '../../../src/shared/protocol';
import { PALETTE, TOOLS as ALL_TOOLS, WIDTH_STEPS } from '../../../src/shared/tools';
import {
  ACTION_BUTTONS,
  changeOutline,
  DEFAULT_STATE,
  DEFAULT_TEXT_OUTLINE,
  PALETTES,
  readSnapshot,
  TOOLS,
  WIDTHS,
} from '../../../src/toolbar/model';

const state = (change: Partial<OverlayToolbarState> = {}): OverlayToolbarState => ({ ...DEFAULT_STATE, ...change });

describe('snapshots from the overlay', () => {
  it('a whole snapshot is taken with its outline normalised', () => {
    const snapshot = {
      ...DEFAULT_STATE,
      currentTool: 'stamp',
      currentColor: '#12ab9f',
      lineWidth: 8,
      canUndo: true,
      textOutline: { width: 20 },
    };
    expect(readSnapshot(snapshot)).toEqual({
      ...snapshot,
      textOutline: { enabled: false, colorMode: 'fixed', color: '#FFFFFF', width: 12 },
    });
    expect(readSnapshot({ ...DEFAULT_STATE, textOutline: undefined })).toMatchObject({ textOutline: DEFAULT_TEXT_OUTLINE });
  });

  it.each([
    ['not a record', null, 'not a record'],
    ['a list', [], 'not a record'],
    ['an unknown tool', { ...DEFAULT_STATE, currentTool: 'brush' }, 'unknown tool "brush"'],
    ['a colour name', { ...DEFAULT_STATE, currentColor: 'red' }, 'colour "red" is not hex'],
    ['a short hex colour', { ...DEFAULT_STATE, currentColor: '#fff' }, 'colour "#fff" is not hex'],
    ['a width off the steps', { ...DEFAULT_STATE, lineWidth: 4 }, 'width 4 is not a step'],
    ['a width as text', { ...DEFAULT_STATE, lineWidth: '3' }, 'width "3" is not a step'],
    ['a flag that is not a boolean', { ...DEFAULT_STATE, canClear: 1 }, 'canClear is not a boolean'],
  ])('%s is refused with its reason', (_what, payload, reason) => {
    expect(readSnapshot(payload)).toBe(reason);
  });

  it.each([
    ['a copy of the same values', state(), true],
    [
      'the outline with its fields in another order',
      state({ textOutline: { width: 3, color: '#FFFFFF', colorMode: 'auto', enabled: false } }),
      true,
    ],
    ['another outline width', state({ textOutline: { ...DEFAULT_TEXT_OUTLINE, width: 5 } }), false],
    ['another tool', state({ currentTool: 'text' }), false],
    ['a colour in other case', state({ currentColor: '#ffcc02' }), false],
    ['one flag changed', state({ canRedo: true }), false],
  ])('against the defaults, %s shows the same: %s', (_what, snapshot, same) => {
    expect(sameSnapshot(DEFAULT_STATE, snapshot)).toBe(same);
  });
});

describe('text outline changes', () => {
  it.each([
    ['the toggle', DEFAULT_TEXT_OUTLINE, { enabled: true }, { enabled: true, colorMode: 'auto', color: '#FFFFFF', width: 3 }],
    ['a width', DEFAULT_TEXT_OUTLINE, { enabled: true, width: 8 }, { enabled: true, colorMode: 'auto', color: '#FFFFFF', width: 8 }],
    [
      'the custom colour',
      DEFAULT_TEXT_OUTLINE,
      { enabled: true, colorMode: 'fixed' as const, color: '#ff0000' },
      { enabled: true, colorMode: 'fixed', color: '#ff0000', width: 3 },
    ],
    ['a blank colour', { ...DEFAULT_TEXT_OUTLINE, color: '#000000' }, { color: '  ' }, { ...DEFAULT_TEXT_OUTLINE, color: '#FFFFFF' }],
    ['a width of 0', DEFAULT_TEXT_OUTLINE, { width: 0 }, { ...DEFAULT_TEXT_OUTLINE, width: 1 }],
    ['a width of NaN', DEFAULT_TEXT_OUTLINE, { width: NaN }, DEFAULT_TEXT_OUTLINE],
    ['a fractional width', DEFAULT_TEXT_OUTLINE, { width: 2.5 }, { ...DEFAULT_TEXT_OUTLINE, width: 2.5 }],
  ])('%s merges into the record and normalises it', (_what, current, change, expected) => {
    expect(changeOutline(current, change)).toEqual(expected);
  });
});

describe('action row', () => {
  const button = (id: string) => ACTION_BUTTONS.find((b) => b.id === id)!;

  it('has the buttons in order', () => {
    expect(ACTION_BUTTONS.map((b) => b.id)).toEqual([
      'drawing',
      'penetration',
      'select',
      'undo',
      'redo',
      'clear',
      'whiteboard',
      'copy',
      'pin',
      'exit',
    ]);
  });

  it.each([
    ['drawing', state({ penetrationMode: true }), { togglePenetration: true }],
    ['drawing', state(), null],
    ['drawing', state({ penetrationMode: true, whiteboardMode: true }), null],
    ['penetration', state(), { togglePenetration: true }],
    ['penetration', state({ penetrationMode: true }), null],
    ['penetration', state({ whiteboardMode: true }), null],
    ['select', state(), { action: { type: 'selectTool', tool: 'select' } }],
    ['undo', state(), { action: { type: 'undo' } }],
    ['redo', state(), { action: { type: 'redo' } }],
    ['clear', state(), { action: { type: 'clearAll' } }],
    ['whiteboard', state({ whiteboardMode: true }), { action: { type: 'toggleWhiteboard' } }],
    ['copy', state(), { action: { type: 'copy' } }],
    ['pin', state(), { action: { type: 'togglePin' } }],
    ['exit', state(), { action: { type: 'exitDrawing' } }],
  ])('%s in %j sends %j', (id, s, effect) => {
    expect(button(id).click(s)).toEqual(effect);
  });

  it.each([
    ['drawing', state({ whiteboardMode: true }), false, { title: 'toolbar.drawingMode', active: true, disabled: true }],
    ['penetration', state({ penetrationMode: true }), false, { title: 'toolbar.penetrationMode', active: true, disabled: false }],
    ['undo', state(), false, { title: 'toolbar.undo', active: false, disabled: true }],
    ['undo', state({ canUndo: true }), false, { title: 'toolbar.undo', active: false, disabled: false }],
    ['redo', state({ canRedo: true }), false, { title: 'toolbar.redo', active: false, disabled: false }],
    ['clear', state(), false, { title: 'toolbar.clear', active: false, disabled: true }],
    ['whiteboard', state(), false, { title: 'toolbar.whiteboard', active: false, disabled: false }],
    ['whiteboard', state({ whiteboardMode: true }), false, { title: 'toolbar.exitWhiteboard', active: true, disabled: false }],
    ['pin', state(), false, { title: 'toolbar.pin', active: false, disabled: false }],
    ['pin', state(), true, { title: 'toolbar.unpin', active: true, disabled: false }],
    ['select', state({ currentTool: 'select' }), false, { title: 'tools.select', active: true, disabled: false }],
  ])('%s in %j (pinned %s) shows %j', (id, s, pinned, shown) => {
    const b = button(id);
    expect({ title: b.title(s, pinned).key, active: b.active(s, pinned), disabled: b.disabled(s) }).toEqual(shown);
  });
});

describe('the shared tool table drives the panel', () => {
  it('the tool row is every tool of the table but select, in its order with its keys; select sits in the action row with its key', () => {
    const select = ALL_TOOLS.find((t) => t.id === 'select');
    expect(TOOLS).toEqual(ALL_TOOLS.filter((t) => t !== select));
    expect(ACTION_BUTTONS.find((b) => b.id === 'select')?.title(DEFAULT_STATE, false)).toEqual({
      key: select?.label,
      suffix: ` (${select?.key})`,
    });
  });

  it('the swatches are the palette and the width buttons the steps', () => {
    expect(PALETTES[0]).toEqual(PALETTE);
    expect(WIDTHS).toEqual(WIDTH_STEPS);
  });

  it('a snapshot may carry every tool and width step of the table, and nothing else', () => {
    for (const t of ALL_TOOLS) expect(readSnapshot(state({ currentTool: t.id }))).toEqual(state({ currentTool: t.id }));
    for (const w of WIDTH_STEPS) expect(readSnapshot(state({ lineWidth: w }))).toEqual(state({ lineWidth: w }));
    expect(readSnapshot({ ...DEFAULT_STATE, currentTool: 'brush' })).toBe('unknown tool "brush"');
    expect(readSnapshot({ ...DEFAULT_STATE, lineWidth: 4 })).toBe('width 4 is not a step');
  });
});
