// The UI import rules of scripts/check-structure, run on small trees: one that
// uses every allowance passes, and each planted import fails with its rule.
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';

const SCRIPT = fileURLToPath(new URL('../../../scripts/check-structure', import.meta.url));

/** Every import the rules allow, and an import that is only a comment. */
const ALLOWED: Record<string, string> = {
  'ui/src/shared/tools.ts': 'export const WIDTH_STEPS = [1];\n',
  'ui/src/shared/host.ts': 'export const invoke = 1;\n',
  'ui/src/shared/protocol.ts': "import type { WIDTH_STEPS } from './tools';\nexport { invoke } from './host';\n",
  'ui/src/overlay/engine/b.ts': 'export const b = 1;\n',
  'ui/src/overlay/engine/a.ts': [
    "import type { invoke } from '../../shared/host';",
    "import { WIDTH_STEPS } from '../../shared/tools';",
    "import { b } from './b';",
    "// import { Toast } from '../toast';",
    '/* import { signal } from "@preact/signals"; */',
  ].join('\n'),
  'ui/src/overlay/keys.ts':
    "import { b } from './engine/b';\nimport { signal } from '@preact/signals';\nimport { invoke } from '../shared/host';\n",
  'ui/src/toolbar/model.ts': "import { WIDTH_STEPS } from '../shared/tools';\nimport './toolbar.css';\n",
  'ui/src/settings/HelpPage.tsx': "import { ExternalLink } from 'lucide-preact';\nimport { TOOLS } from '../shared/tools';\n",
};

let tree: string | null = null;
afterEach(() => {
  if (tree) rmSync(tree, { recursive: true, force: true });
  tree = null;
});

/** Runs the script on the allowed tree with `planted` added (or replacing a file). */
function check(planted: Record<string, string>): { status: number | null; output: string } {
  tree = mkdtempSync(join(tmpdir(), 'check-structure-'));
  const root = tree;
  spawnSync('git', ['init', '-q', root]);
  mkdirSync(join(root, 'scripts'));
  copyFileSync(SCRIPT, join(root, 'scripts', 'check-structure'));
  for (const [path, text] of Object.entries({ ...ALLOWED, ...planted })) {
    mkdirSync(dirname(join(root, path)), { recursive: true });
    writeFileSync(join(root, path), text);
  }
  const run = spawnSync('bash', [join(root, 'scripts', 'check-structure')], { encoding: 'utf8' });
  return { status: run.status, output: run.stdout + run.stderr };
}

describe('check-structure: UI imports', () => {
  it('passes a tree that uses every allowance', () => {
    const { status, output } = check({});
    expect(output).toContain('follow docs/internal.md');
    expect(status).toBe(0);
  });

  it.each<[string, string, string, string]>([
    [
      'a view imports another view',
      'ui/src/overlay/toolbarLink.ts',
      "import { sameSnapshot } from '../toolbar/model';",
      'ui/src/overlay imports only',
    ],
    [
      'a view imports the overlay engine',
      'ui/src/toolbar/model.ts',
      "import { contrastColor } from '../overlay/engine/b';",
      'ui/src/toolbar imports only',
    ],
    [
      'a view imports a type of another view',
      'ui/src/settings/HelpPage.tsx',
      "import type { ToolId } from '../overlay/engine/b';",
      'ui/src/settings imports only',
    ],
    [
      'a view imports over several lines',
      'ui/src/toolbar/x.ts',
      "import {\n  a,\n  b,\n} from '../settings/HelpPage';",
      'ui/src/toolbar imports only',
    ],
    ['a view imports on demand', 'ui/src/settings/y.ts', "const m = await import('../toolbar/model');", 'ui/src/settings imports only'],
    [
      'shared imports a type of a view',
      'ui/src/shared/protocol.ts',
      "import type { ToolId } from '../overlay/engine/b';",
      'ui/src/shared imports only itself',
    ],
    ['shared passes on a view', 'ui/src/shared/z.ts', "export { b } from '../overlay/engine/b';", 'ui/src/shared imports only itself'],
    [
      'the engine imports a shared module by value',
      'ui/src/overlay/engine/c.ts',
      "import { invoke } from '../../shared/host';",
      'ui/src/overlay/engine imports only',
    ],
    [
      'the engine imports its view',
      'ui/src/overlay/engine/c.ts',
      "import type { Toast } from '../keys';",
      'ui/src/overlay/engine imports only',
    ],
    [
      'the engine imports a package',
      'ui/src/overlay/engine/c.ts',
      "import { signal } from '@preact/signals';",
      'ui/src/overlay/engine imports only',
    ],
  ])('fails when %s', (_, path, text, rule) => {
    const { status, output } = check({ [path]: `// planted\n${text}\n` });
    expect(status).toBe(1);
    expect(output).toContain(rule);
    expect(output).toContain(`${path}:2: imports`);
  });
});
