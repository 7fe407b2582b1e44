// Smoke test: the page resources are served, and a page of an application loads in Chromium
// without script errors or failed requests, mounts Vue and answers a click.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import path from 'node:path';
import { launchBrowser, openPage, pageResources, saveScreenshot, startServer, testModulesDir } from './harness.mjs';

describe('browser smoke', () => {
  let server;
  let browser;

  before(async () => {
    server = await startServer({
      buildPlugins: false,
      modules: {
        apps: ['smoke.dll'],
        'apps/sub': [path.join(testModulesDir, 'apps', 'smoke.dll')],
        vcls: ['vntbutton.dll', 'vntlabel.dll'],
      },
    });
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('every resource the page loads is served with its content type', async () => {
    const page = (await server.get('/smoke')).body.toString();
    const referenced = [...page.matchAll(/(?:src|href)="(dist\/[^"]+)"/g)].map((m) => `/${m[1]}`);
    assert.ok(referenced.length >= 7, referenced.join());
    for (const resource of referenced)
      assert.ok(pageResources.some(([known]) => known === resource), `${resource} is not among the page resources`);
    for (const [resource, type] of pageResources) {
      const answer = await server.get(resource);
      assert.equal(answer.status, 200, resource);
      assert.equal(answer.headers['content-type'].split(';')[0], type, resource);
      assert.ok(answer.body.length > 0, `${resource} is empty`);
    }
  });

  test('the site script gives a device kind and a stable canvas id', async () => {
    const visit = await openPage(browser, server.url('/dist/_vorna/vorna.css'));
    try {
      const { page } = visit;
      await page.addScriptTag({ url: server.url('/dist/vorna.js') });
      const first = await page.evaluate(() => ({ os: getOs(), id: getCanvasId() }));
      assert.equal(first.os, 1, 'headless Chromium on Linux is a desktop');
      assert.match(first.id, /^[0-9a-f]{16}$/);
      await page.reload();
      await page.addScriptTag({ url: server.url('/dist/vorna.js') });
      assert.equal(await page.evaluate(() => getCanvasId()), first.id);

      const kinds = await page.evaluate(() => {
        const agents = {
          android: 'Mozilla/5.0 (Linux; Android 13; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Mobile Safari/537.36',
          androidTablet: 'Mozilla/5.0 (Linux; Android 13; SM-X700) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36',
          iphone: 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1',
          ipad: 'Mozilla/5.0 (iPad; CPU OS 17_0 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Mobile/15E148 Safari/604.1',
          windowsPhone: 'Mozilla/5.0 (Windows Phone 10.0; Android 6.0.1; Microsoft; Lumia 950) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/52.0 Mobile Safari/537.36 Edge/15.15063',
          symbian: 'Mozilla/5.0 (SymbianOS/9.4; Series60/5.0 NokiaN97-1/12.0.024) AppleWebKit/525 (KHTML, like Gecko) BrowserNG/7.1.18124',
          windows: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36',
        };
        const result = {};
        for (const [name, ua] of Object.entries(agents)) {
          Object.defineProperty(navigator, 'userAgent', { value: ua, configurable: true });
          result[name] = getOs();
        }
        return result;
      });
      assert.deepEqual(kinds, { android: 2, androidTablet: 4, iphone: 3, ipad: 4, windowsPhone: 2, symbian: 0, windows: 1 });
    } finally {
      await visit.close();
    }
  });

  test('an application page loads, mounts Vue and answers a click', async () => {
    const probe = await server.get('/smoke');
    assert.equal(probe.status, 200);
    assert.match(probe.headers['content-type'], /^text\/html/);

    const visit = await openPage(browser, server.url('/smoke'));
    try {
      const { page } = visit;
      await page.waitForFunction(() => window._this !== undefined, null, { timeout: 15000 });
      // The "onmouseup" answer hides the loading cover and brings the page up to date.
      await page.waitForSelector('#_loading', { state: 'hidden', timeout: 15000 });
      await page.waitForFunction(() => /^shift:/.test(document.getElementById('labeldevice')?.textContent || ''),
                                 null, { timeout: 15000 });
      const device = await page.textContent('#labeldevice');
      const canvasId = await page.evaluate(() => getCanvasId());
      assert.equal(device.trim(), `shift:2 canvas:${canvasId}`, 'desktop device kind (ssAlt) and the canvas id reach the form');
      assert.equal(await page.title(), 'Browser Smoke');
      assert.equal(await page.textContent('#label1'), 'Ready');

      await page.click('#button1');
      await page.waitForFunction(() => document.getElementById('label1')?.textContent === 'Clicked 1', null, { timeout: 15000 });

      assert.deepEqual(visit.problems(), []);
    } finally {
      await saveScreenshot(visit.page, 'smoke').catch(() => {});
      await visit.close();
    }
  });

  // The page names its resources relative to its own address ("dist/vue.js"), so a page one
  // folder down asks for /sub/dist/vue.js. Kept as a known fault until the page uses /dist.
  test('an application in a sub-folder of apps/ loads its resources', {
    todo: 'resource paths of the page are relative to the page address',
  }, async () => {
    const visit = await openPage(browser, server.url('/sub/smoke'));
    try {
      assert.deepEqual(visit.problems(), []);
      await visit.page.waitForFunction(() => window._this !== undefined, null, { timeout: 5000 });
    } finally {
      await visit.close();
    }
  });
});
