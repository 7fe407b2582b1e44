// The getting-started page, run as it stands: every `sh` block of docs/getting-started.md, in
// order, in one bash with a temporary HOME, against the development package installed from this
// build. The blocks install the package, build the template project out of the tree, put its
// module into a server folder of their own and start that server; then Chromium opens the page,
// which must show the form, and two clicks must change the label.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { buildProgramDir, freePort, httpGet, launchBrowser, openPage, saveScreenshot } from './harness.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const guide = path.join(sourceDir, 'docs', 'getting-started.md');
const answerTimeout = { timeout: 15000 };

// The fenced blocks whose language is "sh", in page order.
function shellBlocks(markdown) {
  return [...markdown.matchAll(/^```sh[ \t]*\n([\s\S]*?)^```[ \t]*$/gm)].map((m) => m[1]);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function alive(pid) {
  try { process.kill(pid, 0); return true; } catch { return false; }
}

async function endProcess(pid) {
  if (!pid || !alive(pid))
    return;
  try { process.kill(pid, 'SIGTERM'); } catch { return; }
  for (let i = 0; i < 50 && alive(pid); ++i)
    await sleep(100);
  if (alive(pid))
    try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ }
}

describe('getting started, verbatim', () => {
  let temp;
  let port;
  let serverPid = 0;
  let logFile;
  let browser;
  const log = () => (logFile && fs.existsSync(logFile) ? fs.readFileSync(logFile, 'utf8') : '');

  process.on('exit', () => { if (serverPid) try { process.kill(serverPid, 'SIGKILL'); } catch { /* gone */ } });

  before(async () => {
    temp = fs.mkdtempSync(path.join(os.tmpdir(), 'vorna-gettingstarted-'));
    // The checkout as the page sees it: the build this test belongs to, and the source's templates.
    const checkout = path.join(temp, 'vorna-server');
    fs.mkdirSync(checkout);
    fs.symlinkSync(path.dirname(buildProgramDir), path.join(checkout, 'build'));
    fs.symlinkSync(path.join(sourceDir, 'templates'), path.join(checkout, 'templates'));
    const home = path.join(temp, 'home');
    fs.mkdirSync(home);
    port = await freePort();
    logFile = path.join(temp, 'steps.log');
    const pidFile = path.join(temp, 'server.pid');

    const blocks = shellBlocks(fs.readFileSync(guide, 'utf8'));
    assert.ok(blocks.length >= 3, `${guide} has ${blocks.length} sh blocks`);
    // The page's blocks, then one line of the test's own: the pid of the server they started.
    const script = ['set -euo pipefail', ...blocks, `echo "$!" > ${JSON.stringify(pidFile)}`].join('\n');
    const out = fs.openSync(logFile, 'w');
    const shell = spawn('bash', ['-c', script], {
      cwd: temp,
      env: { ...process.env, HOME: home, VORNA: checkout, PORT: String(port), QT_QPA_PLATFORM: 'offscreen' },
      stdio: ['ignore', out, out],
    });
    const code = await new Promise((resolve) => shell.on('exit', (c, signal) => resolve(c ?? signal)));
    fs.closeSync(out);
    if (fs.existsSync(pidFile))
      serverPid = Number(fs.readFileSync(pidFile, 'utf8').trim()) || 0;
    assert.equal(code, 0, `the steps failed:\n${log()}`);
    assert.ok(serverPid > 0, 'the steps started no server in the background');

    // The page says the server tells where it listens; wait for that, then for its answers.
    const deadline = Date.now() + 30000;
    while (!log().includes(`listening on port ${port}`)) {
      assert.ok(alive(serverPid), `the server ended:\n${log()}`);
      assert.ok(Date.now() < deadline, `the server did not start:\n${log()}`);
      await sleep(100);
    }
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await endProcess(serverPid);
    if (temp && process.env.VORNA_KEEP_TEMP !== '1')
      fs.rmSync(temp, { recursive: true, force: true });
  });

  test('the template was built against the installed package, not the build tree', () => {
    const module = path.join(temp, 'home', 'hello', 'build', 'program', 'apps', 'hello.dll');
    assert.ok(fs.existsSync(module), `${module} is missing`);
    const cache = fs.readFileSync(path.join(temp, 'home', 'hello', 'build', 'CMakeCache.txt'), 'utf8');
    assert.match(cache, new RegExp(`Vorna_DIR:PATH=${path.join(temp, 'home', 'vorna-sdk')}/`));
    assert.ok(fs.existsSync(path.join(temp, 'home', 'vorna-site', 'apps', 'hello.dll')));
  });

  test('the page shows the form, and a click changes the label', async () => {
    const direct = await httpGet(port, '/hello');
    assert.equal(direct.status, 200);
    assert.equal(direct.headers.server, 'VornaServer');

    const visit = await openPage(browser, `http://127.0.0.1:${port}/hello`);
    const { page } = visit;
    try {
      await page.waitForFunction(() => window._this !== undefined, null, answerTimeout);
      assert.equal(await page.title(), 'Hello');
      await page.waitForSelector('#label1', answerTimeout);
      assert.equal((await page.textContent('#label1')).trim(), 'Nobody has pressed the button yet.');
      assert.equal((await page.textContent('#button1')).trim(), 'Press me');
      for (const expected of ['You pressed the button 1 time.', 'You pressed the button 2 times.']) {
        await page.click('#button1');
        await page.waitForFunction(
          (text) => (document.querySelector('#label1')?.textContent || '').trim() === text, expected, answerTimeout)
          .catch(async () => assert.fail(`label reads "${(await page.textContent('#label1')).trim()}", expected "${expected}"`));
      }
      await saveScreenshot(page, 'getting-started');
      assert.deepEqual(visit.problems(), []);
    } finally {
      await visit.close();
    }
  });
});
