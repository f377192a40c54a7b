// A private Xvfb display of its own for one test file, started through
// scripts/with-display (QUILLET_COMPOSITOR=none for one without a compositor,
// QUILLET_SCREEN for another size or depth).
import { spawn, type ChildProcess } from 'node:child_process';
import { join } from 'node:path';
import { REPO } from './app';

export class PrivateDisplay {
  private constructor(
    readonly display: string,
    private readonly holder: ChildProcess,
  ) {}

  /** `screen` as Xvfb takes it, WIDTHxHEIGHTxDEPTH (1920x1080x24 unless given). */
  static start(options: { compositor: boolean; screen?: string }): Promise<PrivateDisplay> {
    // The script keeps its display while its command (cat) runs, and stops it when cat ends with its input.
    const holder = spawn(join(REPO, 'scripts', 'with-display'), ['cat'], {
      env: {
        ...process.env,
        QUILLET_PRIVATE_DISPLAY: '1',
        QUILLET_COMPOSITOR: options.compositor ? 'xcompmgr' : 'none',
        ...(options.screen ? { QUILLET_SCREEN: options.screen } : {}),
      },
      stdio: ['pipe', 'ignore', 'pipe'],
    });
    return new Promise((resolve, reject) => {
      let said = '';
      const timer = setTimeout(() => reject(new Error(`no private display within 15 s: ${said}`)), 15_000);
      holder.stderr!.on('data', (chunk: Buffer) => {
        said += chunk.toString();
        const found = /started a private X display (:\d+)/.exec(said);
        if (!found) return;
        clearTimeout(timer);
        resolve(new PrivateDisplay(found[1], holder));
      });
      holder.on('exit', () => reject(new Error(`scripts/with-display ended: ${said}`)));
    });
  }

  async stop(): Promise<void> {
    if (this.holder.exitCode !== null) return;
    const ended = new Promise((r) => this.holder.once('exit', r));
    this.holder.stdin!.end();
    await ended;
  }
}
