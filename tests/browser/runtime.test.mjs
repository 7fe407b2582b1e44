// The page runtime (dist/vorna*.js) in Chromium against the real server: the first message and
// resizes with their screen facts, answer processing, cookies, pushed script, uploads and the
// heartbeat. The application (plugins/runtimeApp.cpp) shows in labels what reached the form.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, startServer, waitForText } from './harness.mjs';

const answerTimeout = { timeout: 15000 };
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Records every post to /vorna/post of the page: { kind, body, message, headers } in order.
function recordPosts(page) {
  const posts = [];
  page.on('request', (request) => {
    if (request.method() !== 'POST' || new URL(request.url()).pathname !== '/vorna/post')
      return;
    const body = request.postData() || '';
    let message = null;
    // Messages built with JSON.stringify go through escape() as a whole.
    try { message = JSON.parse(body.startsWith('{') ? body : unescape(body)); } catch { /* not JSON */ }
    posts.push({ kind: message?.m, body, message, headers: request.headers() });
  });
  return posts;
}

function consoleTexts(page) {
  const texts = [];
  page.on('console', (message) => texts.push(message.text()));
  return texts;
}

// Keys of the two messages with screen facts, in the order the page sends them.
const mouseUpKeys = ['m', 'i', 'os', 'canvasid', 'fullurl', 'ua', 'clientwidth', 'clientheight', 'bodywidth',
  'bodyheight', 'innerwidth', 'innerheight', 'screenwidth', 'screenheight', 'availwidth', 'availheight',
  'devicepixelratio', 'orientation'];
const screenKeys = ['m', 'i', 'c', 'os', 'canvasid', 'fullurl', 'ua', 'orientation', 'clientwidth', 'clientheight',
  'innerwidth', 'innerheight', 'availwidth', 'availheight', 'bodywidth', 'bodyheight', 'devicepixelratio', 'width',
  'height'];

// What the browser says about itself, under the names of the messages.
function browserFacts(page) {
  return page.evaluate(() => ({
    i: window._this.clientid,
    os: getOs(),
    canvasid: getCanvasId(),
    fullurl: escape(location.href),
    ua: escape(navigator.userAgent),
    clientwidth: document.documentElement.clientWidth,
    clientheight: document.documentElement.clientHeight,
    bodywidth: document.body.clientWidth,
    bodyheight: document.body.clientHeight,
    innerwidth: innerWidth,
    innerheight: innerHeight,
    screenwidth: screen.width,
    screenheight: screen.height,
    availwidth: screen.availWidth,
    availheight: screen.availHeight,
    devicepixelratio: devicePixelRatio,
    orientation: String(window.orientation || 0),
  }));
}

describe('page runtime', () => {
  let server;
  let browser;

  before(async () => {
    server = await startServer({
      modules: { apps: ['runtime.dll'] },
      config: { disconnect: 'Lost the server' },
    });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  async function openRuntime(options) {
    const visit = await openPage(browser, server.url('/runtime'), options);
    // The first answer and the "mounted" one are in: nothing of the page's start runs any more.
    await waitForText(visit.page, '#labelmounted', 'mounted after facts');
    return visit;
  }

  test('the first message and each resize carry the screen facts; "mounted" follows the first answer', async () => {
    let visitPosts;
    const visit = await openPage(browser, server.url('/runtime'), {
      prepare: (context, page) => { visitPosts = recordPosts(page); },
    });
    const { page } = visit;
    try {
      await waitForText(page, '#labelmounted', 'mounted after facts');
      await page.waitForSelector('#_loading', { state: 'hidden', ...answerTimeout });
      const facts = await browserFacts(page);
      await waitForText(page, '#labelfacts',
        `facts:1 os:1 inner:${facts.innerwidth}x${facts.innerheight} screen:${facts.screenwidth}x${facts.screenheight}`);

      const kinds = visitPosts.map((p) => p.kind);
      assert.ok(kinds.indexOf('onmouseup') >= 0 && kinds.indexOf('mounted') > kinds.indexOf('onmouseup'), kinds.join());
      const first = visitPosts.find((p) => p.kind === 'onmouseup');
      assert.deepEqual(Object.keys(first.message), mouseUpKeys);
      assert.deepEqual(first.message, { m: 'onmouseup', ...Object.fromEntries(mouseUpKeys.slice(1).map((k) => [k, facts[k]])) });
      assert.match(first.body, /^[\x20-\x7e]+$/, 'the message is ASCII');
      assert.equal(first.headers.shuntflag, '0');
      assert.equal(visitPosts.find((p) => p.kind === 'mounted').headers.shuntflag, undefined);

      await page.setViewportSize({ width: 900, height: 640 });
      await waitForText(page, '#labelfacts', /^facts:2 os:1 inner:900x640 /);
      const resized = visitPosts.filter((p) => p.kind === 'event' && p.message.c === '_screen');
      assert.equal(resized.length, 1, 'one message for one resize');
      const now = await browserFacts(page);
      assert.deepEqual(Object.keys(resized[0].message), screenKeys);
      assert.deepEqual(resized[0].message, {
        m: 'event', c: '_screen', ...Object.fromEntries(screenKeys.slice(3, -2).map((k) => [k, now[k]])),
        i: now.i, width: now.screenwidth, height: now.screenheight,
      });
      assert.deepEqual(visit.problems(), []);
    } finally {
      await visit.close();
    }
  });

  test('answers: "update" runs on the Vue instance, a broken script is logged, other answers change nothing', async () => {
    const visit = await openRuntime();
    const { page } = visit;
    const logged = consoleTexts(page);
    try {
      const cases = [
        { answer: { m: 'update', o: 'this.vnprobe = "first";' }, probe: 'first' },
        { answer: { m: 'update', o: 'this.vnprobe = "second"; this.labelupload__cap = "from an answer";' }, probe: 'second' },
        { answer: { m: 'update', o: 'this.vnprobe = ;' }, probe: 'second', log: 'error when procResp : this.vnprobe = ;' },
        { answer: { m: 'ok' }, probe: 'second' },
        { answer: { m: 'none', o: 'this.vnprobe = "busy";' }, probe: 'second' },
        { answer: '', probe: 'second' },
        { answer: null, probe: 'second' },
        { answer: { m: 'wx_getuserprofile' }, probe: 'second', log: 'vn_false' },
      ];
      for (const c of cases) {
        const probe = await page.evaluate((answer) => {
          window._this.procResp(answer);
          return window._this.vnprobe;
        }, c.answer);
        assert.equal(probe, c.probe, JSON.stringify(c.answer));
        if (c.log)
          await waitUntil(() => logged.some((t) => t.startsWith(c.log)), `console "${c.log}"`);
      }
      await waitForText(page, '#labelupload', 'from an answer');
      assert.equal(await page.evaluate(() => typeof window.vnprobe), 'undefined', 'this is the Vue instance, not window');
      assert.deepEqual(visit.pageErrors, []);
    } finally {
      await visit.close();
    }
  });

  test('answers that replace the document: "html", "recreate" (timers stopped first) and "showform"', async () => {
    for (const kind of ['html', 'recreate', 'showform']) {
      const visit = await openRuntime();
      const { page } = visit;
      try {
        const ticks = await page.evaluate(async (m) => {
          window.vnticks = 0;
          setInterval(() => { window.vnticks += 1; }, 20);
          await new Promise((resolve) => setTimeout(resolve, 100));
          window._this.procResp({ m, o: `<html><body><p id="replaced">${m}</p></body></html>` });
          return window.vnticks;
        }, kind);
        assert.ok(ticks > 0, `${kind}: the timer ran`);
        await waitForText(page, '#replaced', kind);
        assert.equal(await page.locator('#app').count(), 0, `${kind}: the old page is gone`);
        const before = await page.evaluate(() => window.vnticks);
        await sleep(200);
        const after = await page.evaluate(() => window.vnticks);
        if (kind === 'recreate')
          assert.equal(after, before, 'recreate stops the page timers');
        else
          assert.ok(after > before, `${kind} leaves the timers alone`);
      } finally {
        await visit.close();
      }
    }
  });

  test('page methods post messages that read back, as the server reads them, to what was typed or picked', async () => {
    let posts;
    const visit = await openRuntime({ prepare: (context, page) => { posts = recordPosts(page); } });
    const { page } = visit;
    try {
      const from = posts.length;
      const handle = await page.evaluate(() => {
        const vm = window._this;
        vm.input_query_handle = vm.clientid;
        vm.input_query_method = 'ask"me';
        vm.input_query_inputdefault = 'a "b" 中\\';
        vm.processinputquery();
        vm.vnevent(null, 'labelfacts', 'this.name + " 中"', 'onclick', vm.clientid);
        vm.vnevent(null, 'labelfacts', 'no such "value"', 'onclick', vm.clientid);
        vm.vnwechat('login', 'code 中');
        const input = document.createElement('input');
        input.type = 'file';
        input.id = 'probe__inp';
        const picked = new DataTransfer();
        picked.items.add(new File(['x'], 'na"me 中.txt'));
        input.files = picked.files;
        document.body.appendChild(input);
        vm.vnInputChange(vm.clientid, 'probe');
        vm.beforeunloadHandler();
        return vm.clientid;
      });
      await waitUntil(() => posts.length >= from + 6, 'six messages');
      // The server unescapes the whole body, then reads it as JSON; values of controls stay
      // escaped once more, for the renderer.
      const read = posts.slice(from).map((p) => ({ message: JSON.parse(unescape(p.body)), shuntflag: p.headers.shuntflag }));
      const cases = [
        { m: 'interaction', expect: { m: 'interaction', i: handle, s: 'inputquery', t: 'ask"me', v: 'a "b" 中\\' }, shuntflag: '0' },
        { m: 'event', expect: { m: 'event', i: handle, c: 'labelfacts', v: escape('Form1 中'), e: 'onclick' }, shuntflag: '0' },
        { m: 'event', expect: { m: 'event', i: handle, c: 'labelfacts', v: escape('no such "value"'), e: 'onclick' }, shuntflag: '0' },
        { m: 'wechat', expect: { m: 'wechat', i: handle, v: escape('code 中'), e: 'login' }, shuntflag: '0' },
        { m: 'event', expect: { m: 'event', i: String(handle), c: 'probe', e: 'getfilename', v: 'na"me 中.txt' } },
        { m: 'onbeforeunload', expect: { m: 'onbeforeunload', i: handle }, shuntflag: '0' },
      ];
      for (const [n, c] of cases.entries()) {
        assert.deepEqual(read[n].message, c.expect, `message ${n + 1}`);
        assert.equal(read[n].shuntflag, c.shuntflag, `shunt flag header of message ${n + 1}`);
      }
      assert.ok(posts.slice(from).every((p) => /^[\x20-\x7e]*$/.test(p.body)), 'every message is ASCII');
      assert.deepEqual(visit.pageErrors, []);
    } finally {
      await visit.close();
    }
  });

  test('cookies: vnsetcookie, vnsetcookiepro and vngetcookie', async () => {
    const visit = await openRuntime();
    const { page, context } = visit;
    try {
      const now = Date.now() / 1000;
      await page.evaluate(() => {
        const vm = window._this;
        vm.vnsetcookie('plain', 'a b;c=d', 0);          // encoded, session cookie
        vm.vnsetcookie('kept', '1', 2);                 // two hours
        vm.vnsetcookiepro('raw', 'x%20y', 1, '/', '');  // as given, one hour
        vm.vnsetcookiepro('elsewhere', 'v', 1, '/other');
      });
      const jar = Object.fromEntries((await context.cookies()).map((c) => [c.name, c]));
      const cases = [
        { name: 'plain', value: 'a%20b%3Bc%3Dd', path: '/', hours: null, read: 'a b;c=d' },
        { name: 'kept', value: '1', path: '/', hours: 2, read: '1' },
        { name: 'raw', value: 'x%20y', path: '/', hours: 1, read: 'x y' },
        { name: 'elsewhere', value: 'v', path: '/other', hours: 1, read: '' },
        { name: 'missing', read: '' },
      ];
      for (const c of cases) {
        assert.equal(await page.evaluate((n) => window._this.vngetcookie(n), c.name), c.read, `vngetcookie ${c.name}`);
        if (c.value === undefined) {
          assert.equal(jar[c.name], undefined);
          continue;
        }
        assert.equal(jar[c.name]?.value, c.value, c.name);
        assert.equal(jar[c.name].path, c.path, c.name);
        if (c.hours === null)
          assert.equal(jar[c.name].expires, -1, `${c.name} lasts the session`);
        else
          assert.ok(Math.abs(jar[c.name].expires - (now + c.hours * 3600)) < 120, `${c.name} expires in ${c.hours} h`);
      }
    } finally {
      await visit.close();
    }
  });

  test('pushed script runs at the page level, with this being the window', async () => {
    const visit = await openRuntime();
    const { page } = visit;
    try {
      // The channel opens on load; a push before it is registered reaches nobody, so push again.
      for (let attempt = 0; attempt < 20; ++attempt) {
        await page.click('#buttonpush');
        const pushed = await page.waitForFunction(() => window.vnpushed, null, { timeout: 1000 }).catch(() => null);
        if (pushed)
          break;
      }
      assert.equal(await page.evaluate(() => window.vnpushed), 'window 推');
      assert.deepEqual(visit.problems(), []);
    } finally {
      await visit.close();
    }
  });

  test('uploads: the upload\'s answer goes to procResp, "onenddock" follows it', async () => {
    let posts;
    let logged;
    const visit = await openPage(browser, server.url('/runtime'), {
      prepare: (context, page) => { posts = recordPosts(page); logged = consoleTexts(page); },
    });
    const { page } = visit;
    try {
      await waitForText(page, '#labelmounted', 'mounted after facts');
      const uploaded = [];  // posts to /vorna/post made before each upload was answered
      page.on('response', (response) => {
        if (new URL(response.url()).pathname === '/upload')
          uploaded.push(posts.length);
      });
      const rounds = [
        { name: 'first.txt', text: 'one' },
        { name: '第二.txt', text: 'two' },
      ];
      for (const [n, round] of rounds.entries()) {
        const from = posts.length;
        await page.setInputFiles('#vorna__inp', { name: round.name, mimeType: 'text/plain', buffer: Buffer.from(round.text) });
        await waitForText(page, '#labelupload', `stored 1: ${round.name}`);
        // The upload's own answer ({"m":"update","o":"console.log(\"ok\");",...}) ran, and so did
        // the script the application queued in its OnEndDock.
        await waitUntil(() => logged.filter((t) => t === 'upload over').length === n + 1, `round ${n + 1} over`);
        assert.equal(logged.filter((t) => t === 'ok').length, n + 1, logged.join(' | '));
        const events = posts.slice(from).filter((p) => p.kind === 'event').map((p) => `${p.message.e}:${p.message.v}`);
        assert.deepEqual(events, ['onstartdock:__start__', 'onenddock:__success__']);
        const end = posts.findIndex((p, i) => i >= from && p.message?.e === 'onenddock');
        assert.equal(uploaded.length, n + 1);
        assert.ok(uploaded[n] <= end, 'the upload was answered before onenddock was sent');
        assert.equal(await page.inputValue('#vorna__inp'), '', 'the file input is cleared');
      }
      const stored = fs.readdirSync(path.join(server.dir, 'upload')).filter((f) => !f.startsWith('.'));
      assert.deepEqual(stored.map((f) => fs.readFileSync(path.join(server.dir, 'upload', f), 'utf8')).sort(), ['one', 'two']);
      assert.deepEqual(visit.problems(), []);
    } finally {
      await visit.close();
    }
  });

  test('heartbeat: every five minutes; the first failure shows the disconnect notice and stops it', async () => {
    let failHeart = false;
    let posts;
    const visit = await openPage(browser, server.url('/runtime'), {
      prepare: async (context, page) => {
        posts = recordPosts(page);
        await context.clock.install();
        await context.route('**/vorna/post', (route) => {
          if (failHeart && /"m":"heart"/.test(route.request().postData() || ''))
            return route.abort('connectionrefused');
          return route.fallback();
        });
      },
    });
    const { page } = visit;
    const hearts = () => posts.filter((p) => p.kind === 'heart').length;
    try {
      await waitForText(page, '#labelmounted', 'mounted after facts');
      assert.equal(hearts(), 0);
      // The installed clock also runs on by itself, so the check before the five minutes keeps
      // a margin.
      await page.clock.fastForward(250000);
      await sleep(200);
      assert.equal(hearts(), 0, 'not before five minutes');
      await page.clock.fastForward(50000);
      await waitUntil(() => hearts() === 1, 'the first heartbeat');
      assert.equal(await page.locator('.el-notification').count(), 0);

      failHeart = true;
      await page.clock.fastForward(300000);
      await page.waitForSelector('.el-notification', answerTimeout);
      assert.equal(hearts(), 2);
      assert.equal((await page.textContent('.el-notification__title')).trim(), 'Info');
      assert.equal((await page.textContent('.el-notification__content')).trim(), 'Lost the server');
      await page.clock.fastForward(900000);
      await sleep(300);
      assert.equal(hearts(), 2, 'no heartbeat after the failure');
      assert.equal(await page.locator('.el-notification').count(), 1, 'the notice shows once');
    } finally {
      await visit.close();
    }
  });
});

async function waitUntil(condition, what, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > deadline)
      assert.fail(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function waitForLog(logged, text) {
  return waitUntil(() => logged.includes(text), `console "${text}" (seen: ${logged.join(' | ')})`);
}
