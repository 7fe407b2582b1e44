// The controls demo in Chromium with the build's own renderer modules: every control is used the
// way a person would, and after each answer the page must show what the form's handler did.
// The landing page (the site root) leads there.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { buildProgramDir, launchBrowser, openPage, saveScreenshot, startServer, waitForText } from './harness.mjs';

const answerTimeout = { timeout: 15000 };

async function ticks(page) {
  const text = (await page.textContent('#labeltimer')).trim();
  const match = /^Ticks: (\d+)$/.exec(text);
  assert.ok(match, `timer label reads "${text}"`);
  return Number(match[1]);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe('controls demo', () => {
  let server;
  let browser;
  let visit;
  let page;

  before(async () => {
    // The demo's picture lives in the program folder's media/, which the harness does not copy.
    const picture = path.join(buildProgramDir, 'media', 'vorna.svg');
    server = await startServer({ files: { 'media/vorna.svg': fs.readFileSync(picture, 'utf8') } });
    browser = await launchBrowser();
    visit = await openPage(browser, server.url('/controls'));
    page = visit.page;
  });

  after(async () => {
    if (page)
      await saveScreenshot(page, 'controls').catch(() => {});
    await visit?.close();
    await browser?.close();
    await server?.stop();
  });

  test('the page loads complete: title, CJK text, picture, no errors', async () => {
    assert.equal(visit.response.status(), 200);
    await page.waitForFunction(() => window._this !== undefined, null, answerTimeout);
    assert.equal(await page.title(), 'Vorna controls');
    await waitForText(page, '#labelhello', '你好，Vorna');
    await page.waitForFunction(() => {
      const image = document.getElementById('image1');
      return image && image.complete && image.naturalWidth > 0;
    }, null, answerTimeout);
    // Placed where the form says: the button at 24,70 inside the app frame, 120 x 30.
    const box = await page.evaluate(() => {
      const frame = document.getElementById('app').getBoundingClientRect();
      const button = document.getElementById('button1').getBoundingClientRect();
      return { left: button.left - frame.left, top: button.top - frame.top, width: button.width, height: button.height };
    });
    assert.deepEqual(box, { left: 24, top: 70, width: 120, height: 30 });
    assert.deepEqual(visit.problems(), []);
  });

  test('a button click changes a label', async () => {
    await page.click('#button1');
    await waitForText(page, '#labelbutton', 'Button clicked 1 time');
    await page.click('#button1');
    await waitForText(page, '#labelbutton', 'Button clicked 2 times');
  });

  test('committed edit text is echoed by the change handler', async () => {
    // Element UI puts the control's id on the input element itself.
    await page.click('#edit1');
    await page.keyboard.type('hello ');
    await page.keyboard.insertText('世界');
    await page.keyboard.press('Enter');
    await waitForText(page, '#labelecho', 'You typed: hello 世界');
  });

  test('memo lines reach the form when the memo is left', async () => {
    await page.fill('#memo1', 'first line\nsecond line');
    await page.click('#labeltitle');
    await waitForText(page, '#labelmemo', 'Memo: 2 lines');
  });

  test('the check box hides and shows the panel', async () => {
    assert.ok(await page.isVisible('#panel1'));
    await page.click('#checkbox1');
    await page.waitForSelector('#panel1', { state: 'hidden', ...answerTimeout });
    assert.equal(await page.evaluate(() => window._this.checkbox1__chk), false);
    // An answer that changes something else re-renders the page: the panel stays hidden.
    await page.click('#button1');
    await waitForText(page, '#labelbutton', 'Button clicked 3 times');
    assert.ok(!(await page.isVisible('#panel1')), 'the hidden panel came back with a re-render');
    await page.click('#checkbox1');
    await page.waitForSelector('#panel1', { state: 'visible', ...answerTimeout });
  });

  test('the combo box chooses the panel colour', async () => {
    await page.click('#combobox1');
    const option = page.locator('.el-select-dropdown__item', { hasText: 'Green' });
    await option.waitFor({ state: 'visible', ...answerTimeout });
    await option.click();
    await waitForText(page, '#labelcolour', 'Colour: Green');
    await page.waitForFunction(
      () => getComputedStyle(document.getElementById('panel1')).backgroundColor === 'rgb(0, 128, 0)', null, answerTimeout);
  });

  test('picking a list item runs the list click handler', async () => {
    await page.locator('#listbox1 .vnlistboxitem', { hasText: 'Cherry' }).click();
    await waitForText(page, '#labellist', 'Picked: Cherry');
    assert.equal((await page.textContent('#listbox1 .vnlistboxsel')).trim(), 'Cherry');
  });

  test('the timer ticks the counter, and pausing it on the server stops the page clock', async () => {
    await page.waitForFunction(() => /^Ticks: ([2-9]|\d\d+)$/.test(document.getElementById('labeltimer').textContent.trim()),
                               null, answerTimeout);
    await page.click('#buttontimer');
    await waitForText(page, '#buttontimer', 'Resume timer');
    await sleep(300);  // a tick already on its way may still land
    const paused = await ticks(page);
    await sleep(2500);
    assert.equal(await ticks(page), paused, 'no tick while the timer is disabled');
    await page.click('#buttontimer');
    await waitForText(page, '#buttontimer', 'Pause timer');
    await page.waitForFunction((n) => Number(document.getElementById('labeltimer').textContent.replace(/\D/g, '')) > n,
                               paused, answerTimeout);
  });

  test('no script error and no failed request on the way', async () => {
    assert.deepEqual(visit.problems(), []);
  });

  test('the landing page tells what Vorna is and leads to the demo', async () => {
    const landing = await openPage(browser, server.url('/'));
    try {
      const { page: start } = landing;
      await start.waitForFunction(() => window._this !== undefined, null, answerTimeout);
      await waitForText(start, '#labeltitle', 'Vorna Server is running');
      await saveScreenshot(start, 'default').catch(() => {});
      assert.deepEqual(landing.problems(), []);
      await start.click('#labelcontrols');
      await start.waitForURL(/\/controls$/, answerTimeout);
      await waitForText(start, '#labeltitle', 'Vorna controls');
      // Leaving a page cuts its last post short (the unload message); nothing else may fail.
      assert.deepEqual([...landing.pageErrors, ...landing.consoleErrors, ...landing.badResponses], []);
    } finally {
      await landing.close();
    }
  });
});
