// A page whose instance the server no longer holds comes back by itself: after the server was
// restarted (the next click, or the event channel that connects again) and after the instance
// expired while the page was left alone. The page says so briefly and gets a new instance
// through the recreation; no manual reload.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, saveScreenshot, startServer, waitForText } from './harness.mjs';

const answerTimeout = { timeout: 20000 };
const notice = 'Reopening the page';
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function textOf(page, id) {
  return ((await page.textContent(`#${id}`).catch(() => '')) || '').trim();
}

// The page's instance handle (the Vue data of the page that is in the document now).
const handleOf = (page) => page.evaluate(() => window._this && window._this.clientid);

// Waits until the page shows the notice and then holds a page of a new instance.
async function waitForReopen(page, oldHandle) {
  await page.waitForSelector('.vorna-reopen', answerTimeout);
  assert.match(await page.textContent('.vorna-reopen'), new RegExp(notice));
  await page.waitForFunction((old) => window._this && window._this.clientid !== old, oldHandle, answerTimeout);
}

describe('a page whose instance is gone', () => {
  let browser;

  before(async () => {
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
  });

  test('after a restart the next click reopens the page, which then works', async () => {
    const server = await startServer({
      buildPlugins: false,
      modules: { apps: ['smoke.dll'], vcls: ['vntbutton.dll', 'vntlabel.dll'] },
      config: { reopen: `${notice} (restart)` },
    });
    const visit = await openPage(browser, server.url('/smoke'));
    try {
      const { page } = visit;
      await page.waitForSelector('#_loading', { state: 'hidden', ...answerTimeout });
      await page.click('#button1');
      await waitForText(page, '#label1', 'Clicked 1', answerTimeout);
      const before = await handleOf(page);

      await server.restart();
      await page.click('#button1');
      await waitForReopen(page, before);
      await saveScreenshot(page, 'reopen-restart').catch(() => {});
      // The new instance starts from the beginning and takes clicks again.
      await waitForText(page, '#label1', 'Ready');
      await page.click('#button1');
      await waitForText(page, '#label1', 'Clicked 1', answerTimeout);
      assert.equal(new URL(page.url()).pathname, '/smoke', 'the address stays the same');
    } finally {
      await visit.close();
      await server.stop();
    }
  });

  test('after a kill -9 the reopened page shows what it showed and takes further clicks', async () => {
    // A snapshot after every answered event: kill -9 leaves the server no clean stop.
    const server = await startServer({
      modules: { apps: ['inputcontrols.dll'] },
      config: { reopen: notice, snapshot_interval: 0 },
    });
    const visit = await openPage(browser, server.url('/inputcontrols'));
    try {
      const { page } = visit;
      const street = page.locator('#editstreet input, input#editstreet').first();
      await street.fill('Main Street 7');
      await street.press('Enter');
      await waitForText(page, '#labelstatus', 'Street: Main Street 7', answerTimeout);
      await page.locator('#radiogroupsize .el-radio').nth(2).click();
      await waitForText(page, '#labelstatus', 'Size: Large', answerTimeout);
      const before = await handleOf(page);
      // The snapshot is written on the server's next loop turn after the answer.
      await sleep(500);

      await server.restart();
      await page.click('#buttoncard');
      await waitForReopen(page, before);
      await waitForText(page, '#labelstatus', 'Size: Large', answerTimeout);
      assert.equal(await page.locator('#editstreet input, input#editstreet').first().inputValue(), 'Main Street 7');
      assert.equal(await page.locator('#radiogroupsize .el-radio.is-checked').textContent(), 'Large');
      await saveScreenshot(page, 'reopen-restored').catch(() => {});
      await page.click('#buttoncard');
      await waitForText(page, '#labelstatus', 'Card: Sign out', answerTimeout);
      await page.locator('#radiogroupsize .el-radio').nth(1).click();
      await waitForText(page, '#labelstatus', 'Size: Medium', answerTimeout);
    } finally {
      await visit.close();
      await server.stop();
    }
  });

  test('after a restart the event channel brings the page back without a click', async () => {
    const server = await startServer({ modules: { apps: ['runtime.dll'] }, config: { reopen: notice } });
    const visit = await openPage(browser, server.url('/runtime'));
    try {
      const { page } = visit;
      await waitForText(page, '#labelmounted', 'mounted after facts');
      const before = await handleOf(page);
      await server.restart();
      await waitForReopen(page, before);
      // The new instance had the screen facts twice: from the recreation itself and from the
      // reopened page's first message.
      await waitForText(page, '#labelmounted', 'mounted after facts');
      assert.match(await textOf(page, 'labelfacts'), /^facts:2 /);
    } finally {
      await visit.close();
      await server.stop();
    }
  });

  test('an instance that expired while the page was left alone is reopened at the next click', async () => {
    // Instances last 4 s; housekeeping frees expired ones (every 10 s) once more than 23 forms live.
    const server = await startServer({
      buildPlugins: false,
      modules: { apps: ['smoke.dll'], vcls: ['vntbutton.dll', 'vntlabel.dll'] },
      config: { expire: 4, reopen: notice },
    });
    const visit = await openPage(browser, server.url('/smoke'));
    try {
      const { page } = visit;
      await page.waitForSelector('#_loading', { state: 'hidden', ...answerTimeout });
      const before = await handleOf(page);
      for (let i = 0; i < 24; ++i)
        assert.equal((await server.get('/smoke')).status, 200);
      const freed = Date.now() + 30000;
      while (!server.log().includes('[FreeLibrary for release app]') && Date.now() < freed)
        await sleep(200);
      assert.ok(server.log().includes('[FreeLibrary for release app]'), 'housekeeping freed the expired instances');

      await page.click('#button1');
      await waitForReopen(page, before);
      await page.click('#button1');
      await waitForText(page, '#label1', 'Clicked 1', answerTimeout);
    } finally {
      await visit.close();
      await server.stop();
    }
  });
});
