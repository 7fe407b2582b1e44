// Every demo page of the build (the site root and each application in its apps/ folder) loads in
// Chromium without a failed request or a console error, and the site's icon, which browsers ask
// every site for, is a real icon. Headless Chromium does not ask for /favicon.ico by itself, and
// with the harness's request routing in place it refuses to fetch it at all, so a page in a
// plain context asks for it the way a browser tab would and draws it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { buildProgramDir, launchBrowser, openPage, startServer } from './harness.mjs';

const answerTimeout = { timeout: 15000 };

// The demos' direct-API endpoints: modules in apps/ that answer /<name>.dll with text, no page.
const directEndpoints = new Set(['galleryapi']);

// The build's applications: apps/<name>.dll, hot-update copies (<name>__<n>.dll) and the
// direct-API endpoints left out.
function demoApplications() {
  return fs.readdirSync(path.join(buildProgramDir, 'apps'))
    .filter((file) => /\.dll$/i.test(file) && !/__\d+\.dll$/i.test(file))
    .map((file) => file.replace(/\.dll$/i, ''))
    .filter((name) => !directEndpoints.has(name))
    .sort();
}

describe('demo pages', () => {
  let server;
  let browser;

  before(async () => {
    server = await startServer();
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('the program folder has an icon, served as one', async () => {
    assert.ok(fs.existsSync(path.join(buildProgramDir, 'favicon.ico')), 'the build puts favicon.ico into the program folder');
    const answer = await server.get('/favicon.ico');
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-type'].split(';')[0], 'image/x-icon');
    // ICONDIR: reserved 0, type 1 (icon), at least one image.
    assert.equal(answer.body.readUInt16LE(0), 0);
    assert.equal(answer.body.readUInt16LE(2), 1);
    assert.ok(answer.body.readUInt16LE(4) >= 1);

    const context = await browser.newContext();
    try {
      const page = await context.newPage();
      await page.goto(server.url('/'));
      const icon = await page.evaluate(async () => {
        const image = new Image();
        image.src = '/favicon.ico';
        await image.decode();
        return { width: image.naturalWidth, height: image.naturalHeight };
      });
      assert.ok(icon.width >= 16 && icon.height >= 16, JSON.stringify(icon));
    } finally {
      await context.close();
    }
  });

  for (const name of directEndpoints) {
    test(`/${name}.dll answers JSON`, async () => {
      const answer = await server.get(`/${name}.dll?json=1`);
      assert.equal(answer.status, 200);
      assert.equal(JSON.parse(answer.body.toString('utf8')).ok, true);
    });
  }

  for (const target of ['/', ...demoApplications().map((name) => `/${name}`)]) {
    test(`${target} loads without a failed request or a console error`, async () => {
      const visit = await openPage(browser, server.url(target));
      try {
        assert.equal(visit.response.status(), 200);
        await visit.page.waitForFunction(() => window._this !== undefined, null, answerTimeout);
        await visit.page.waitForLoadState('networkidle');
        assert.deepEqual(visit.problems(), []);
      } finally {
        await visit.close();
      }
    });
  }
});
