// Browser test harness: the real VornaServer in a temporary program folder on a free loopback
// port, Chromium (Debian's /usr/bin/chromium) driven by playwright-core, and the page's console
// errors, script errors and failed responses collected while it loads.
//
//   import { startServer, launchBrowser, openPage, saveScreenshot } from './harness.mjs';
//
//   const server = await startServer({ modules: { apps: [...], vcls: [...] } });
//   const browser = await launchBrowser();
//   try {
//     const visit = await openPage(browser, server.url('/controls'));
//     assert.deepEqual(visit.problems(), []);
//   } finally {
//     await browser.close();
//     await server.stop();
//   }
//
// Environment (set by tests/browser/CMakeLists.txt): VORNA_PROGRAM_DIR (the build's program
// folder), VORNA_BROWSER_MODULES (modules built for these tests), VORNA_SCREENSHOT_DIR.
// VORNA_KEEP_TEMP=1 keeps the temporary program folder for a look afterwards.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

export const chromiumPath = process.env.VORNA_CHROMIUM || '/usr/bin/chromium';
export const buildProgramDir = process.env.VORNA_PROGRAM_DIR || '';
export const testModulesDir = process.env.VORNA_BROWSER_MODULES || '';
export const screenshotDir = process.env.VORNA_SCREENSHOT_DIR || path.join(os.tmpdir(), 'vorna-screenshots');

const chromiumArgs = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-dev-shm-usage',
];

// Everything started here, so that an aborted run still ends it.
const liveServers = new Set();
process.on('exit', () => {
  for (const child of liveServers) {
    try { process.kill(child.pid, 'SIGKILL'); } catch { /* already gone */ }
  }
});

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// A port that was free a moment ago on the loopback interface.
export function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.unref();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

function copyInto(source, targetDir) {
  fs.mkdirSync(targetDir, { recursive: true });
  fs.cpSync(source, path.join(targetDir, path.basename(source)), { recursive: true, preserveTimestamps: true });
}

// What a server writes into its program folder; a test starts without them.
const runtimeFiles = ['config.json', '_vntemp.html', 'upload'];

// A program folder of its own in the temp folder: the server executable and everything else of
// the build's program folder (apps/, vcls/, publics/, dist/, other static files) are copied (the
// server takes its own folder from the executable's real path and refuses plug-ins and static
// files that are links out of the program folder); lib/ is a link. config.json, _vntemp.html and
// upload/ of the build's folder are left behind.
//
// options.buildPlugins: copy the build's apps/, vcls/ and publics/ (default true).
// options.modules: { apps: [files], vcls: [files], publics: [files] } added afterwards
//                  (plain names are taken from VORNA_BROWSER_MODULES/<kind>/).
// options.config: object written as config.json.
// options.files: { 'relative/path': text } written into the folder.
export function makeProgramFolder(options = {}) {
  if (!buildProgramDir || !fs.existsSync(path.join(buildProgramDir, 'VornaServer')))
    throw new Error(`VORNA_PROGRAM_DIR (${buildProgramDir || 'unset'}) holds no VornaServer: build the program first`);
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorna-browser-'));
  fs.copyFileSync(path.join(buildProgramDir, 'VornaServer'), path.join(dir, 'VornaServer'));
  fs.chmodSync(path.join(dir, 'VornaServer'), 0o755);
  fs.symlinkSync(path.join(buildProgramDir, 'lib'), path.join(dir, 'lib'));
  const buildPlugins = options.buildPlugins !== false;
  const pluginFolders = ['apps', 'vcls', 'publics'];
  for (const entry of fs.readdirSync(buildProgramDir)) {
    if (entry === 'VornaServer' || entry === 'lib' || runtimeFiles.includes(entry))
      continue;
    if (!buildPlugins && pluginFolders.includes(entry))
      continue;
    fs.cpSync(path.join(buildProgramDir, entry), path.join(dir, entry), { recursive: true, preserveTimestamps: true });
  }
  for (const sub of [...pluginFolders, 'dist'])
    fs.mkdirSync(path.join(dir, sub), { recursive: true });
  for (const [kind, files] of Object.entries(options.modules || {})) {
    for (const file of files) {
      const source = path.isAbsolute(file) ? file : path.join(testModulesDir, kind, file);
      copyInto(source, path.join(dir, kind));
    }
  }
  if (options.config)
    fs.writeFileSync(path.join(dir, 'config.json'), JSON.stringify(options.config, null, 2));
  for (const [name, text] of Object.entries(options.files || {})) {
    const target = path.join(dir, name);
    fs.mkdirSync(path.dirname(target), { recursive: true });
    fs.writeFileSync(target, text);
  }
  return dir;
}

// One GET on the loopback interface: { status, headers, body } (body as a Buffer).
export function httpGet(port, urlPath, { timeoutMs = 5000 } = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get({ host: '127.0.0.1', port, path: urlPath, agent: false, timeout: timeoutMs }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
      response.on('error', reject);
    });
    request.on('timeout', () => request.destroy(new Error(`GET ${urlPath}: no answer in ${timeoutMs} ms`)));
    request.on('error', reject);
  });
}

function startOnce(dir, port) {
  const child = spawn(path.join(dir, 'VornaServer'), [String(port)], {
    cwd: dir,
    env: { ...process.env, VORNA_DEBUG: '1', QT_QPA_PLATFORM: 'offscreen' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  liveServers.add(child);
  const state = { child, log: '', exited: false, code: null };
  const keep = (chunk) => { state.log += chunk.toString(); };
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  child.on('exit', (code, signal) => {
    state.exited = true;
    state.code = code ?? signal;
    liveServers.delete(child);
  });
  child.on('error', (error) => {
    state.exited = true;
    state.code = error.message;
    liveServers.delete(child);
  });
  return state;
}

async function stopChild(state) {
  if (state.exited)
    return;
  const gone = new Promise((resolve) => state.child.once('exit', resolve));
  try { process.kill(state.child.pid, 'SIGTERM'); } catch { return; }
  const timer = setTimeout(() => { try { process.kill(state.child.pid, 'SIGKILL'); } catch { /* gone */ } }, 5000);
  await gone;
  clearTimeout(timer);
}

// Waits until this server (not some other program that took the port) answers.
async function waitUntilServing(state, port, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (state.exited)
      return false;
    try {
      const answer = await httpGet(port, '/dist/vorna.js', { timeoutMs: 1000 });
      if (answer.headers.server === 'VornaServer')
        return true;
    } catch { /* not listening yet */ }
    await sleep(100);
  }
  return false;
}

// Starts VornaServer in a fresh program folder (options as makeProgramFolder, plus
// startTimeoutMs). Result: { dir, port, pid, url(path), get(path), log(), restart(), stop() }.
// stop() ends the server by its pid and removes the folder; it is safe to call twice.
export async function startServer(options = {}) {
  const dir = makeProgramFolder(options);
  const startTimeoutMs = options.startTimeoutMs ?? 30000;
  let lastLog = '';
  try {
    for (let attempt = 0; attempt < 3; ++attempt) {
      const port = await freePort();
      const state = startOnce(dir, port);
      if (await waitUntilServing(state, port, startTimeoutMs)) {
        let stopped = false;
        let current = state;
        return {
          dir,
          port,
          get pid() { return current.child.pid; },
          url: (p = '/') => `http://127.0.0.1:${port}${p.startsWith('/') ? '' : '/'}${p}`,
          get: (p, opts) => httpGet(port, p, opts),
          log: () => current.log,
          running: () => !current.exited,
          // Ends the server with SIGKILL (no clean stop: only the snapshots it already wrote stay,
          // so a test of restored pages sets "snapshot_interval": 0) and starts it again in the
          // same folder on the same port.
          async restart() {
            const gone = new Promise((resolve) => current.child.once('exit', resolve));
            if (!current.exited) {
              try { process.kill(current.child.pid, 'SIGKILL'); } catch { /* already gone */ }
              await gone;
            }
            current = startOnce(dir, port);
            if (!(await waitUntilServing(current, port, startTimeoutMs)))
              throw new Error(`VornaServer did not start again; its output:\n${current.log}`);
          },
          async stop() {
            if (stopped)
              return;
            stopped = true;
            await stopChild(current);
            removeFolder(dir);
          },
        };
      }
      lastLog = state.log;
      await stopChild(state);
    }
  } catch (error) {
    removeFolder(dir);
    throw error;
  }
  removeFolder(dir);
  throw new Error(`VornaServer did not start; its output:\n${lastLog}`);
}

function removeFolder(dir) {
  if (process.env.VORNA_KEEP_TEMP === '1')
    return;
  fs.rmSync(dir, { recursive: true, force: true });
}

// Chromium with a fresh temporary profile (playwright passes its own --user-data-dir), headless,
// no network of its own.
export async function launchBrowser() {
  if (!fs.existsSync(chromiumPath))
    throw new Error(`${chromiumPath} is missing (scripts/setup.sh installs chromium)`);
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: chromiumArgs, timeout: 60000 });
}

function isLoopback(url) {
  try {
    const { protocol, hostname } = new URL(url);
    if (protocol === 'data:' || protocol === 'blob:' || protocol === 'about:')
      return true;
    return hostname === '127.0.0.1' || hostname === 'localhost' || hostname === '[::1]';
  } catch {
    return false;
  }
}

// Opens url in a new context of browser and watches the page while it loads and afterwards.
// Requests that leave the loopback interface are refused (pages must work offline) and
// recorded. Result: { context, page, consoleErrors, pageErrors, badResponses, failedRequests,
// externalRequests, problems(), close() }; problems() lists everything that went wrong so far.
// options.waitUntil: passed to page.goto (default 'load'); options.viewport;
// options.prepare(context, page): runs before the page is opened (install a clock, add routes).
export async function openPage(browser, url, options = {}) {
  const context = await browser.newContext({ viewport: options.viewport || { width: 1280, height: 800 } });
  const visit = {
    context,
    page: null,
    consoleErrors: [],
    pageErrors: [],
    badResponses: [],
    failedRequests: [],
    externalRequests: [],
    problems() {
      return [
        ...this.pageErrors.map((e) => `page error: ${e}`),
        ...this.consoleErrors.map((e) => `console error: ${e}`),
        ...this.badResponses.map((r) => `HTTP ${r.status}: ${r.url}`),
        ...this.failedRequests.map((r) => `request failed (${r.error}): ${r.url}`),
        ...this.externalRequests.map((u) => `external request: ${u}`),
      ];
    },
    close: () => context.close(),
  };
  await context.route('**/*', (route) => {
    const target = route.request().url();
    if (isLoopback(target))
      return route.continue();
    visit.externalRequests.push(target);
    return route.abort('blockedbyclient');
  });
  const page = await context.newPage();
  visit.page = page;
  page.on('console', (message) => {
    if (message.type() === 'error')
      visit.consoleErrors.push(message.text());
  });
  page.on('pageerror', (error) => visit.pageErrors.push(String(error && error.stack ? error.stack : error)));
  page.on('response', (response) => {
    if (response.status() >= 400)
      visit.badResponses.push({ status: response.status(), url: response.url() });
  });
  page.on('requestfailed', (request) => {
    if (isLoopback(request.url()))
      visit.failedRequests.push({ url: request.url(), error: request.failure()?.errorText || 'failed' });
  });
  if (options.prepare)
    await options.prepare(context, page);
  visit.response = await page.goto(url, { waitUntil: options.waitUntil || 'load', timeout: 30000 });
  return visit;
}

// Waits until the element the selector names shows the text (trimmed; a string, or a RegExp it
// must match); fails the test with what the page shows instead.
export async function waitForText(page, selector, expected, { timeout = 15000 } = {}) {
  const isPattern = expected instanceof RegExp;
  try {
    await page.waitForFunction(
      ([sel, source, flags]) => {
        const text = (document.querySelector(sel)?.textContent || '').trim();
        return flags === null ? text === source : new RegExp(source, flags).test(text);
      },
      [selector, isPattern ? expected.source : expected, isPattern ? expected.flags : null], { timeout });
  } catch {
    const actual = ((await page.textContent(selector).catch(() => '(no element)')) || '').trim();
    const matches = isPattern ? expected.test(actual) : actual === expected;
    if (!matches)
      throw new Error(`${selector}: expected ${isPattern ? expected : `"${expected}"`}, the page shows "${actual}"`);
  }
}

// Saves a full-page screenshot as <VORNA_SCREENSHOT_DIR>/<name>.png; returns the file.
export async function saveScreenshot(page, name) {
  fs.mkdirSync(screenshotDir, { recursive: true });
  const file = path.join(screenshotDir, `${name}.png`);
  await page.screenshot({ path: file, fullPage: true });
  return file;
}

// The resource files a generated page loads, below the program folder, with the content type
// the server should give each.
export const pageResources = [
  ['/dist/_zepto/zepto.min.js', 'text/javascript'],
  ['/dist/vue.js', 'text/javascript'],
  ['/dist/index.js', 'text/javascript'],
  ['/dist/axios.min.js', 'text/javascript'],
  ['/dist/vorna.js', 'text/javascript'],
  ['/dist/vornaanswer.js', 'text/javascript'],
  ['/dist/vornapost.js', 'text/javascript'],
  ['/dist/vornaupload.js', 'text/javascript'],
  ['/dist/vornacookie.js', 'text/javascript'],
  ['/dist/vornapage.js', 'text/javascript'],
  ['/dist/theme-chalk/index.min.css', 'text/css'],
  ['/dist/_vorna/vorna.css', 'text/css'],
  ['/dist/theme-chalk/fonts/element-icons.woff', 'font/woff'],
  ['/dist/theme-chalk/fonts/element-icons.ttf', 'font/ttf'],
];
