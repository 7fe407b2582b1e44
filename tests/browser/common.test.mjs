// The common controls in Chromium with the build's renderer modules, used as a person would:
// radio buttons, tabs, a slider that drives a progress bar, a date picker, the main menu, a
// popup menu on a right click, and a grid of 2,000 rows that is paged, selected and edited in
// place. After each answer the form's status label must show what its handler saw.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, saveScreenshot, startServer, waitForText } from './harness.mjs';

const answerTimeout = { timeout: 15000 };

describe('common controls', () => {
  let server;
  let browser;
  let visit;
  let page;

  before(async () => {
    server = await startServer({ modules: { apps: ['common.dll'] } });
    browser = await launchBrowser();
    visit = await openPage(browser, server.url('/common'));
    page = visit.page;
    await page.waitForFunction(() => window._this !== undefined, null, answerTimeout);
  });

  after(async () => {
    await visit?.close();
    await browser?.close();
    await server?.stop();
  });

  test('the page shows every control without errors', async () => {
    assert.equal(visit.response.status(), 200);
    assert.equal(await page.title(), 'Common controls');
    for (const id of ['mainmenu1', 'radiosmall', 'radiolarge', 'pagecontrol1', 'tabgeneral', 'trackbar1',
                      'progressbar1', 'datetimepicker1', 'panel1', 'stringgrid1'])
      assert.equal(await page.locator(`#${id}`).count(), 1, id);
    assert.equal(await page.isVisible('#popupmenu1'), false, 'the popup menu waits for a right click');
    // The menu bar is desktop height and leaves the controls under it in view.
    const bar = await page.locator('#mainmenu1').boundingBox();
    assert.ok(bar.height <= 31, `menu bar height ${bar.height}`);
    assert.ok(await page.isVisible('#labelstatus'));
    await saveScreenshot(page, 'common-controls');
    assert.deepEqual(visit.problems(), []);
  });

  test('a radio button checks itself and unchecks its neighbour', async () => {
    await page.click('#radiolarge');
    await waitForText(page, '#labelstatus', 'Size: Large');
    assert.deepEqual(await page.evaluate(() => [window._this.radiosmall__chk, window._this.radiolarge__chk]), [false, true]);
    assert.equal(await page.locator('#radiosmall.is-checked').count(), 0);
    await saveScreenshot(page, 'common-radio');
  });

  test('switching tabs shows the other page and runs OnChange', async () => {
    assert.equal(await page.isVisible('#labeldetails'), false);
    await page.locator('#pagecontrol1 .el-tabs__item', { hasText: 'Details' }).click();
    await waitForText(page, '#labelstatus', 'Page: Details');
    assert.ok(await page.isVisible('#labeldetails'));
    assert.equal(await page.isVisible('#labelgeneral'), false);
    await saveScreenshot(page, 'common-tabs');
  });

  test('the slider moves the progress bar', async () => {
    const runway = await page.locator('#trackbar1 .el-slider__runway').boundingBox();
    await page.mouse.click(runway.x + runway.width / 2, runway.y + runway.height / 2);
    await waitForText(page, '#labelstatus', 'Slider: 10');
    await page.waitForFunction(() => window._this.progressbar1__pct === 50, null, answerTimeout);
    const bar = await page.locator('#progressbar1 .el-progress-bar__inner').evaluate((e) => e.style.width);
    assert.equal(bar, '50%');
    // Dragging the knob to the right end.
    const knob = await page.locator('#trackbar1 .el-slider__button-wrapper').boundingBox();
    await page.mouse.move(knob.x + knob.width / 2, knob.y + knob.height / 2);
    await page.mouse.down();
    await page.mouse.move(runway.x + runway.width + 20, knob.y + knob.height / 2, { steps: 5 });
    await page.mouse.up();
    await waitForText(page, '#labelstatus', 'Slider: 20');
    await page.waitForFunction(() => window._this.progressbar1__pct === 100, null, answerTimeout);
    await saveScreenshot(page, 'common-slider');
  });

  test('a date picked in the calendar reaches the form', async () => {
    await page.click('#datetimepicker1');
    const day = page.locator('.el-picker-panel .el-date-table td.available', { hasText: /^\s*20\s*$/ });
    await day.first().waitFor({ state: 'visible', ...answerTimeout });
    await saveScreenshot(page, 'common-date-open');
    await day.first().click();
    await waitForText(page, '#labelstatus', 'Date: 2026-03-20');
    // Element UI puts the id on the input element itself.
    assert.equal(await page.inputValue('#datetimepicker1'), '2026-03-20');
    await saveScreenshot(page, 'common-date');
  });

  test('the main menu opens and its item runs OnClick; a disabled item does nothing', async () => {
    await page.locator('#mainmenu1 .el-submenu__title', { hasText: 'File' }).click();
    const item = page.locator('.el-menu--horizontal .el-menu-item', { hasText: 'New' });
    await item.waitFor({ state: 'visible', ...answerTimeout });
    const exit = page.locator('.el-menu--horizontal .el-menu-item', { hasText: 'Exit' });
    assert.ok(await exit.evaluate((e) => e.classList.contains('is-disabled')));
    await saveScreenshot(page, 'common-menu');
    await item.click();
    await waitForText(page, '#labelstatus', 'Menu: New');
  });

  test('a right click opens the popup menu where the mouse is; an item runs OnClick', async () => {
    const box = await page.locator('#panel1').boundingBox();
    await page.mouse.click(box.x + 40, box.y + 30, { button: 'right' });
    await page.waitForSelector('#popupmenu1', { state: 'visible', ...answerTimeout });
    const menu = await page.locator('#popupmenu1').boundingBox();
    assert.ok(Math.abs(menu.x - (box.x + 40)) <= 2 && Math.abs(menu.y - (box.y + 30)) <= 2, JSON.stringify(menu));
    await saveScreenshot(page, 'common-popup');
    await page.locator('#popupmenu1 .el-dropdown-menu__item', { hasText: 'Paste' }).click();
    await waitForText(page, '#labelstatus', 'Menu: Paste');
    assert.equal(await page.isVisible('#popupmenu1'), false);
    // Elsewhere the browser's own menu stays: the tabs have no popup menu.
    const prevented = await page.evaluate(() => {
      const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 5, clientY: 5 });
      return !document.getElementById('pagecontrol1').dispatchEvent(event);
    });
    assert.equal(prevented, false);
  });

  test('the grid pages through 2,000 rows, selects a cell and edits one in place', async () => {
    const cell = (text) => page.locator('#stringgrid1 td', { hasText: new RegExp(`^${text}$`) });
    await cell('r1c1').waitFor(answerTimeout);
    assert.equal(await page.locator('#stringgrid1 tr').count(), 20);  // the header and 19 rows
    await page.click('#stringgrid1 .el-pagination .btn-next');
    await waitForText(page, '#labelstatus', 'Top row: 20');
    await cell('r20c1').waitFor(answerTimeout);
    assert.equal(await cell('r1c1').count(), 0);
    assert.equal(await cell('A').count(), 1, 'the fixed row stays');
    // Only the cells that changed came back: the header row's cells were not sent again.
    const pageAnswer = await page.evaluate(async (id) => {
      const body = escape(JSON.stringify({ m: 'event', i: id, c: 'stringgrid1', v: '40,1', e: 'ontopleft' }));
      const answer = await axios.post('/vorna/post', body);
      window._this.procResp(answer.data);
      return answer.data.o;
    }, await page.evaluate(() => window._this.clientid));
    assert.match(pageAnswer, /this\.stringgrid1__c1_1="r40c1";/);
    assert.doesNotMatch(pageAnswer, /stringgrid1__c0_/);
    await cell('r40c1').waitFor(answerTimeout);

    await cell('r41c2').click();
    await waitForText(page, '#labelstatus', 'Cell: 2,41');
    assert.ok(await cell('r41c2').evaluate((e) => e.classList.contains('vngridsel')));

    await cell('r42c3').dblclick();
    const input = page.locator('#stringgrid1 input.vngridedit');
    await input.waitFor(answerTimeout);
    await input.fill('edited 你好');
    await input.press('Enter');
    await waitForText(page, '#labelstatus', 'Edited: 3,42=edited 你好');
    await cell('edited 你好').waitFor(answerTimeout);
    assert.equal(await input.count(), 0);
    await saveScreenshot(page, 'common-grid');
  });

  test('no script error and no failed request on the way', async () => {
    assert.deepEqual(visit.problems(), []);
  });
});
