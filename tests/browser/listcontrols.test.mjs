// The list controls in Chromium with the build's renderer modules, used as a person would: tick
// items in a check list, pick a day in the calendar, open a tree node and select one under it,
// select a list row and page the list of 300 rows, drag the splitter beside the tree. After each
// answer the status bar's second panel must show what the form's handler saw.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, saveScreenshot, startServer } from './harness.mjs';

const answerTimeout = { timeout: 15000 };
const statusPanel = '#statusbar1 .vnstatuspanel >> nth=1';

async function waitForStatus(page, expected) {
  try {
    await page.waitForFunction(
      (text) => (document.querySelectorAll('#statusbar1 .vnstatuspanel')[1]?.textContent || '').trim() === text,
      expected, answerTimeout);
  } catch (error) {
    const actual = await page.textContent(statusPanel).catch(() => '(no element)');
    assert.fail(`status: expected "${expected}", the page shows "${(actual || '').trim()}"`);
  }
}

describe('list controls', () => {
  let server;
  let browser;
  let visit;
  let page;

  before(async () => {
    server = await startServer({ modules: { apps: ['listcontrols.dll'] } });
    browser = await launchBrowser();
    visit = await openPage(browser, server.url('/listcontrols'));
    page = visit.page;
    await page.waitForFunction(() => window._this !== undefined, null, answerTimeout);
  });

  after(async () => {
    await visit?.close();
    await browser?.close();
    await server?.stop();
  });

  test('the page shows every control, the status bar along the bottom', async () => {
    assert.equal(visit.response.status(), 200);
    assert.equal(await page.title(), 'List controls');
    for (const id of ['statusbar1', 'sidepanel', 'treeview1', 'splitter1', 'checklistbox1', 'monthcalendar1', 'listview1'])
      assert.equal(await page.locator(`#${id}`).count(), 1, id);
    assert.equal((await page.textContent(statusPanel)).trim(), 'Ready');
    const form = await page.locator('#sidepanel').evaluate((e) => e.parentElement.getBoundingClientRect());
    const bar = await page.locator('#statusbar1').boundingBox();
    assert.ok(Math.abs(bar.y + bar.height - (form.y + form.height)) <= 2, `status bar at ${JSON.stringify(bar)}`);
    assert.ok(Math.abs(bar.width - form.width) <= 2, 'the status bar spans the form');
    await saveScreenshot(page, 'list-controls');
    assert.deepEqual(visit.problems(), []);
  });

  test('ticking items in the check list runs OnClickCheck; a disabled item cannot be ticked', async () => {
    await page.locator('#checklistbox1 .el-checkbox', { hasText: 'Plums' }).click();
    await waitForStatus(page, 'Plums on, 2 ticked');
    await page.locator('#checklistbox1 .el-checkbox', { hasText: 'Pears' }).click();
    await waitForStatus(page, 'Pears off, 1 ticked');
    assert.deepEqual(await page.evaluate(() => window._this.checklistbox1__chk), [2]);
    const cherries = page.locator('#checklistbox1 .el-checkbox', { hasText: 'Cherries' });
    assert.ok(await cherries.evaluate((e) => e.classList.contains('is-disabled')));
    await saveScreenshot(page, 'list-checklist');
  });

  test('a day picked in the calendar reaches the form; days outside the year are grey', async () => {
    const day = page.locator('#monthcalendar1 td.current', { hasText: /^\s*12\s*$/ });
    await day.click();
    await waitForStatus(page, 'Day: 2026-03-12');
    assert.ok(await day.evaluate((e) => e.classList.contains('is-selected')));
    // Back to January: the December days shown before the first are outside MinDate.
    await page.locator('#monthcalendar1 .el-calendar__button-group button', { hasText: /上个月|Previous/ }).click();
    await waitForStatus(page, 'Day: 2026-02-01');
    await page.locator('#monthcalendar1 .el-calendar__button-group button', { hasText: /上个月|Previous/ }).click();
    await waitForStatus(page, 'Day: 2026-01-01');
    assert.ok(await page.locator('#monthcalendar1 td.prev .vncaldis').count() > 0, 'December 2025 is greyed');
    await page.locator('#monthcalendar1 td.prev').first().click();
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window._this.monthcalendar1__val), '2026-01-01');
    await saveScreenshot(page, 'list-calendar');
  });

  test('opening a tree node shows its children from the server; selecting one runs OnChange', async () => {
    assert.equal(await page.locator('#treeview1 .el-tree-node__content', { hasText: 'Letters' }).isVisible(), false);
    await page.locator('#treeview1 .el-tree-node__content', { hasText: 'Documents' }).locator('.el-tree-node__expand-icon').click();
    await waitForStatus(page, 'Opened: Documents');
    const letters = page.locator('#treeview1 .el-tree-node__content', { hasText: 'Letters' });
    await letters.waitFor({ state: 'visible', ...answerTimeout });
    await letters.click();
    await waitForStatus(page, 'Node: Letters');
    assert.equal(await page.locator('#treeview1 .vntreesel').textContent(), 'Letters');
    await page.locator('#treeview1 .el-tree-node__content', { hasText: 'Reports' }).locator('.el-tree-node__expand-icon').click();
    await waitForStatus(page, 'Opened: Reports');
    await page.locator('#treeview1 .el-tree-node__content', { hasText: '2026' }).waitFor({ state: 'visible', ...answerTimeout });
    await saveScreenshot(page, 'list-tree');
  });

  test('the list selects a row and pages through 300 rows', async () => {
    const cell = (text) => page.locator('#listview1 .el-table__body td .cell', { hasText: new RegExp(`^\\s*${text}\\s*$`) });
    const row = (text) => cell(text).locator('xpath=ancestor::tr[1]');
    await row('Row 3').click();
    await waitForStatus(page, 'Row: Row 3 (21)');
    assert.ok(await row('Row 3').evaluate((e) => e.classList.contains('vnlistviewsel')));
    assert.equal(await page.locator('#listview1 .el-table__body tr').count(), 20);
    await page.locator('#listview1 .el-pager li', { hasText: /^3$/ }).click();
    await row('Row 40').waitFor(answerTimeout);
    assert.equal(await row('Row 3').count(), 0);
    await row('Row 45').click();
    await waitForStatus(page, 'Row: Row 45 (315)');
    await saveScreenshot(page, 'list-listview');
  });

  test('dragging the splitter resizes the side panel with the tree', async () => {
    const side = await page.locator('#sidepanel').boundingBox();
    const bar = await page.locator('#splitter1').boundingBox();
    assert.ok(Math.abs(bar.x - (side.x + side.width)) <= 1, 'the bar sits on the panel edge');
    await page.mouse.move(bar.x + bar.width / 2, bar.y + 200);
    await page.mouse.down();
    await page.mouse.move(bar.x + bar.width / 2 + 60, bar.y + 200, { steps: 6 });
    await page.mouse.up();
    await waitForStatus(page, 'Side: 280');
    await page.waitForFunction(() => document.getElementById('sidepanel').getBoundingClientRect().width === 280, null,
      answerTimeout);
    const moved = await page.locator('#splitter1').boundingBox();
    assert.ok(Math.abs(moved.x - (side.x + 280)) <= 1, `bar at ${moved.x}`);
    // Far past the form's edge the bar stops where the space beside it keeps MinSize.
    await page.mouse.move(moved.x + 2, moved.y + 200);
    await page.mouse.down();
    await page.mouse.move(moved.x + 650, moved.y + 200, { steps: 4 });
    await page.mouse.up();
    await waitForStatus(page, 'Side: 815');
    await saveScreenshot(page, 'list-splitter');
  });

  test('no script error and no failed request on the way', async () => {
    assert.deepEqual(visit.problems(), []);
  });
});
