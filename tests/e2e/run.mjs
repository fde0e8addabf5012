// Runs the browser suite (web.test.mjs) with Node's test runner. CTest calls it with the
// built programs:
//   node run.mjs --webhost PATH --sim PATH --out DIR
// It answers 77 (CTest's "skipped") when playwright-core is not installed in node_modules
// (scripts/deps.sh runs "npm ci" here), otherwise the test runner's own status.
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const option = (name) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : undefined;
};

if (!existsSync(join(here, 'node_modules', 'playwright-core', 'package.json'))) {
  console.log('web.Chromium: skipped, tests/e2e/node_modules has no playwright-core (run scripts/deps.sh)');
  process.exit(77);
}
for (const name of ['--webhost', '--sim', '--out']) {
  if (!option(name)) {
    console.error(`run.mjs: ${name} is needed`);
    process.exit(2);
  }
}
mkdirSync(option('--out'), { recursive: true });

const child = spawn(process.execPath, ['--test', '--test-reporter=spec', join(here, 'web.test.mjs')], {
  stdio: 'inherit',
  env: {
    ...process.env,
    QZR_WEBHOST: option('--webhost'),
    QZR_SIM: option('--sim'),
    QZR_E2E_OUT: option('--out'),
  },
});
// CTest's time-out ends this process: the suite ends with it (and stops what it started).
for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => child.kill(signal));
child.on('exit', (code, signal) => process.exit(code ?? (signal ? 1 : 0)));
