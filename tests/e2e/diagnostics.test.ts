import { chmodSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { freshFolder } from './app';
import { startWithBridge } from './host_bridge';
import { XDisplay, eventually } from './x11';

const event = (message: string) => ({ ts: 1741342830750, level: 'info', category: 'action', message, detail: { tool: 'pen' } });

describe('diagnostics through the host', () => {
  it('keeps the events the views send, refuses bad ones, and exports them where the save dialog says', async () => {
    const x = new XDisplay();
    const { bridge } = await startWithBridge();
    for (const message of ['first', 'second']) {
      expect(await bridge.invoke('append_diagnostic_event', { event: event(message) })).toEqual({ ok: true, value: null });
    }
    const bad = await bridge.invoke('append_diagnostic_event', { event: { ts: 'soon', level: 'info', category: 'a', message: 'b' } });
    expect(bad.ok).toBe(false);

    const folder = freshFolder('quillet-export-');
    const target = join(folder, 'exported.json');
    const answer = bridge.invoke('export_diagnostics', { description: 'it broke' });
    // Qt may replace the dialog's window while it maps, so each attempt finds the shown one afresh.
    const dialog = await eventually(() => {
      const shown = x.xdotool('search', '--onlyvisible', '--name', '^Quillet Diagnostics$').trim().split('\n')[0];
      if (!shown) return undefined;
      x.xdotool('windowfocus', '--sync', shown);
      x.xdotool('key', '--window', shown, 'ctrl+a');
      x.xdotool('type', '--window', shown, target);
      return shown;
    }, 'the save dialog to take the path');
    try {
      x.xdotool('key', '--window', dialog, 'Return');
    } catch {
      // The dialog closes on the key press, so the release may find its window gone; the answer tells.
    }
    expect(await answer).toEqual({ ok: true, value: target });

    const written = JSON.parse(readFileSync(target, 'utf8'));
    expect(Object.keys(written)).toEqual([
      'exportedAt',
      'appVersion',
      'appIdentifier',
      'platform',
      'arch',
      'osVersion',
      'locale',
      'overlayMode',
      'whiteboardMode',
      'config',
      'description',
      'frontendEvents',
      'logTail',
    ]);
    expect(written.platform).toBe('linux');
    expect(written.description).toBe('it broke');
    expect(written.exportedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);
    const mine = written.frontendEvents.filter((e: { category: string }) => e.category === 'action');
    expect(mine).toEqual([event('first'), event('second')]);
    expect(written.logTail).toContain('Starting Quillet');
  });

  it('opens the prefilled issue report with the desktop opener', async () => {
    const bin = freshFolder('quillet-bin-');
    const record = join(bin, 'opened.txt');
    writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s' "$1" > '${record}'\n`);
    chmodSync(join(bin, 'xdg-open'), 0o755);
    const { bridge } = await startWithBridge({ env: { PATH: `${bin}:${process.env.PATH}` } });
    expect(await bridge.invoke('append_diagnostic_event', { event: event('drawn') })).toEqual({ ok: true, value: null });

    expect(await bridge.invoke('open_github_issue_report', { title: 'Bug: pen', description: '  lines vanish  ' })).toEqual({
      ok: true,
      value: null,
    });
    await eventually(() => existsSync(record) || undefined, 'the opener to be called');
    const url = readFileSync(record, 'utf8');
    const prefix = 'https://github.com/quillet-app/quillet/issues/new?title=Bug%3A%20pen&body=';
    expect(url.startsWith(prefix)).toBe(true);
    const body = decodeURIComponent(url.slice(prefix.length));
    expect(body.split('\n').slice(0, 4)).toEqual(['## 问题描述 / Description', 'lines vanish', '', '## 环境 / Environment']);
    expect(body).toMatch(/^- OS: linux .+ \(x86_64\)$/m);
    expect(body).toMatch(/_Recent events captured: \d+ \(full details in the attached JSON\)\._$/);
  });
});
