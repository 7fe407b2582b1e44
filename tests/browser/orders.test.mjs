// The orders demo in Chromium: add, edit, find and delete orders the way a person would, first on
// the program folder's SQLite account, then on a throw-away PostgreSQL cluster given to the
// server as its first account. A refused input must show its message and leave the table as it
// was; two pages keep two independent lists.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { after, before, describe, test } from 'node:test';
import { freePort, launchBrowser, openPage, saveScreenshot, startServer, waitForText } from './harness.mjs';

const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const clusterScript = path.join(sourceDir, 'tests', 'support', 'pg_cluster.sh');
const demoConfig = JSON.parse(fs.readFileSync(path.join(sourceDir, 'server', 'config.demo.json'), 'utf8'));
const answerTimeout = { timeout: 15000 };

// Runs the action and waits for the answer to the message it posts.
async function answered(page, action) {
  const answer = page.waitForResponse(
    (r) => r.url().endsWith('/vorna/post') && r.request().method() === 'POST', answerTimeout);
  await action();
  await answer;
}

// Types into an edit and commits it (Enter), as a person would before pressing a button.
async function enter(page, selector, text) {
  await page.fill(selector, text);
  await answered(page, () => page.press(selector, 'Enter'));
}

// The grid's rows as the page shows them: the header, then the records.
function gridRows(page) {
  return page.$$eval('#stringgrid1 tr', (rows) =>
    rows.map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim())));
}

async function waitForRow(page, cells, present = true) {
  try {
    await page.waitForFunction(([want, yes]) => {
      const rows = [...document.querySelectorAll('#stringgrid1 tr')]
        .map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent.trim()).join('|'));
      return rows.some((row) => row.endsWith(want.join('|'))) === yes;
    }, [cells, present], answerTimeout);
  } catch {
    assert.fail(`row ${cells.join(' | ')} ${present ? 'missing' : 'still there'}: ${JSON.stringify(await gridRows(page))}`);
  }
}

// Clicks the grid cell that shows the text and waits until the row is selected on the server.
async function pick(page, text) {
  const cell = page.locator('#stringgrid1 td', { hasText: text }).first();
  await answered(page, () => cell.click());
  await page.waitForFunction((t) => [...document.querySelectorAll('#stringgrid1 td.vngridsel')]
    .some((td) => td.textContent.trim() === t), text, answerTimeout);
}

// The whole walk through the demo against one server; `tag` names the screenshots.
function ordersWalk(tag, startOptions) {
  let server;
  let browser;
  let visit;
  let page;
  let added;  // the number the new order got

  before(async () => {
    const options = await startOptions();
    if (!options)
      return;
    server = await startServer(options);
    browser = await launchBrowser();
    visit = await openPage(browser, server.url('/orders'));
    page = visit.page;
  });

  after(async () => {
    await visit?.close();
    await browser?.close();
    await server?.stop();
  });

  test('the list shows the sample orders', async (t) => {
    if (!server)
      return t.skip('no PostgreSQL server binaries on this machine');
    assert.equal(visit.response.status(), 200);
    await page.waitForFunction(() => window._this !== undefined, null, answerTimeout);
    assert.equal(await page.title(), 'Vorna orders');
    await waitForText(page, '#labelcount', '5 orders');
    const rows = await gridRows(page);
    assert.deepEqual(rows[0], ['No.', 'Customer', 'Item', 'Amount']);
    assert.deepEqual(rows[1].slice(1), ['Alice Martin', 'Desk lamp', '24.90']);
    assert.deepEqual(rows[5].slice(1), ['李娜', '茶具', '88.00']);
    assert.ok(!(await page.isVisible('#panelshade')), 'no dialog at first');
    await saveScreenshot(page, `orders-list-${tag}`);
  });

  test('a refused order shows why and changes nothing', async (t) => {
    if (!server)
      return t.skip('no PostgreSQL server binaries on this machine');
    const before = await gridRows(page);
    await page.click('#buttonadd');
    await page.waitForSelector('#panelorder', { state: 'visible', ...answerTimeout });
    await waitForText(page, '#labelordertitle', 'New order');
    await enter(page, '#edititem', 'Glue');
    await enter(page, '#editamount', 'twelve');
    await page.click('#buttonsave');
    await waitForText(page, '#labelcustomererror', 'Enter the customer.');
    await waitForText(page, '#labelamounterror', 'The amount must be a number, like 12.50.');
    await waitForText(page, '#labelordermessage', 'Please correct the marked fields.');
    await saveScreenshot(page, `orders-dialog-${tag}`);

    await enter(page, '#editcustomer', 'Zoë Test');
    await enter(page, '#editamount', '-4');
    await page.click('#buttonsave');
    await waitForText(page, '#labelamounterror', 'The amount cannot be negative.');
    await waitForText(page, '#labelcustomererror', '');
    assert.ok(await page.isVisible('#panelorder'), 'the dialog stays open');

    await page.click('#buttoncancel');
    await page.waitForSelector('#panelshade', { state: 'hidden', ...answerTimeout });
    await waitForText(page, '#labelcount', '5 orders');
    assert.deepEqual(await gridRows(page), before);
  });

  test('an order is added', async (t) => {
    if (!server)
      return t.skip('no PostgreSQL server binaries on this machine');
    await page.click('#buttonadd');
    await page.waitForSelector('#panelorder', { state: 'visible', ...answerTimeout });
    // The dialog starts empty again, without the last messages.
    assert.equal(await page.inputValue('#editcustomer'), '');
    await waitForText(page, '#labelamounterror', '');
    await enter(page, '#editcustomer', 'Zoë Test');
    await enter(page, '#edititem', 'Stapler 50% off');
    await enter(page, '#editamount', '19.95');
    await page.click('#buttonsave');
    await page.waitForSelector('#panelshade', { state: 'hidden', ...answerTimeout });
    await waitForText(page, '#labelstatus', 'Order added.');
    await waitForText(page, '#labelcount', '6 orders');
    await waitForRow(page, ['Zoë Test', 'Stapler 50% off', '19.95']);
    const rows = await gridRows(page);
    added = rows[6][0];
    assert.match(added, /^\d+$/);
  });

  test('the search finds by customer or item, the text taken literally', async (t) => {
    if (!server)
      return t.skip('no PostgreSQL server binaries on this machine');
    await enter(page, '#editsearch', 'STAPLER');
    await waitForText(page, '#labelcount', '1 order found');
    assert.deepEqual((await gridRows(page))[1], [added, 'Zoë Test', 'Stapler 50% off', '19.95']);
    await enter(page, '#editsearch', '50%');
    await waitForText(page, '#labelcount', '1 order found');
    await enter(page, '#editsearch', '5_%');  // "_" and "%" are no wildcards here
    await waitForText(page, '#labelcount', '0 orders found');
    await enter(page, '#editsearch', "x' OR '1'='1");
    await waitForText(page, '#labelcount', '0 orders found');
    await enter(page, '#editsearch', 'lamp');
    await waitForText(page, '#labelcount', '1 order found');
    await waitForRow(page, ['Alice Martin', 'Desk lamp', '24.90']);
    await enter(page, '#editsearch', ' ');
    await waitForText(page, '#labelcount', '6 orders');
  });

  test('an order is edited; a bad amount is refused first', async (t) => {
    if (!server)
      return t.skip('no PostgreSQL server binaries on this machine');
    await pick(page, 'Zoë Test');
    await page.click('#buttonedit');
    await page.waitForSelector('#panelorder', { state: 'visible', ...answerTimeout });
    await waitForText(page, '#labelordertitle', `Edit order #${added}`);
    assert.equal(await page.inputValue('#editcustomer'), 'Zoë Test');
    assert.equal(await page.inputValue('#editamount'), '19.95');
    await enter(page, '#editamount', '1.999');
    await page.click('#buttonsave');
    await waitForText(page, '#labelamounterror', 'At most two decimals.');
    await waitForRow(page, ['Zoë Test', 'Stapler 50% off', '19.95']);

    await enter(page, '#editamount', '25');
    await enter(page, '#editcustomer', 'Zoë Tester');
    await page.click('#buttonsave');
    await page.waitForSelector('#panelshade', { state: 'hidden', ...answerTimeout });
    await waitForText(page, '#labelstatus', `Order #${added} saved.`);
    await waitForRow(page, [added, 'Zoë Tester', 'Stapler 50% off', '25.00']);
    await waitForRow(page, ['Zoë Test', 'Stapler 50% off', '19.95'], false);
    await waitForText(page, '#labelcount', '6 orders');
  });

  test('a second page has a list of its own', async (t) => {
    if (!server)
      return t.skip('no PostgreSQL server binaries on this machine');
    const other = await openPage(browser, server.url('/orders'));
    try {
      await waitForText(other.page, '#labelcount', '6 orders');
      await enter(other.page, '#editsearch', 'alice');
      await waitForText(other.page, '#labelcount', '1 order found');
      assert.deepEqual(other.problems(), []);
    } finally {
      await other.close();
    }
    await waitForText(page, '#labelcount', '6 orders');
    assert.equal((await gridRows(page)).length, 7);
  });

  test('an order is deleted after a confirmation', async (t) => {
    if (!server)
      return t.skip('no PostgreSQL server binaries on this machine');
    await pick(page, 'Zoë Tester');
    await page.click('#buttondelete');
    await page.waitForSelector('#panelconfirm', { state: 'visible', ...answerTimeout });
    await waitForText(page, '#labelconfirm', `Delete order #${added} (Zoë Tester, Stapler 50% off)?`);
    await page.click('#buttonconfirmcancel');
    await page.waitForSelector('#panelshade', { state: 'hidden', ...answerTimeout });
    await waitForText(page, '#labelcount', '6 orders');

    await page.click('#buttondelete');
    await page.waitForSelector('#panelconfirm', { state: 'visible', ...answerTimeout });
    await page.click('#buttonconfirmdelete');
    await page.waitForSelector('#panelshade', { state: 'hidden', ...answerTimeout });
    await waitForText(page, '#labelstatus', `Order #${added} deleted.`);
    await waitForText(page, '#labelcount', '5 orders');
    await waitForRow(page, ['Zoë Tester', 'Stapler 50% off', '25.00'], false);
  });

  test('no script error and no failed request on the way', async (t) => {
    if (!server)
      return t.skip('no PostgreSQL server binaries on this machine');
    assert.deepEqual(visit.problems(), []);
  });
}

describe('orders demo on SQLite', () => {
  ordersWalk('sqlite', async () => ({ config: demoConfig }));
});

describe('orders demo on PostgreSQL', () => {
  const clusterDir = path.join(os.tmpdir(), `vorna-orders-pg-${process.pid}-${Date.now()}`);
  let started = false;

  after(() => {
    if (started)
      spawnSync('bash', [clusterScript, 'stop', clusterDir], { stdio: 'ignore', timeout: 60000 });
  });

  ordersWalk('postgresql', async () => {
    const port = await freePort();
    const user = 'orders';
    const password = 'orders-pw';
    const database = 'ordersdb';
    const run = spawnSync('bash', [clusterScript, 'start', clusterDir, String(port), user, password, database],
                          { encoding: 'utf8', timeout: 180000 });
    if (run.status === 77)
      return null;  // no PostgreSQL server binaries on this machine
    assert.equal(run.status, 0, `the test cluster did not start: ${run.stdout}${run.stderr}`);
    started = true;
    const account = {
      ...demoConfig.database[0],
      name: 'orders-pg',
      string: `DriverID=PG;Server=127.0.0.1;Port=${port};Database=${database};User_Name=${user};Password="${password}"`,
      remark: 'throw-away test cluster',
    };
    return { config: { ...demoConfig, database: [account] } };
  });
});
