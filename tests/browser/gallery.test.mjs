// The gallery demo in Chromium with the build's own modules: every tab is visited and one control
// of its family used the way a person would (the status line must say what the handler saw), the
// clock pushed down the event channel ticks with no message from the page, a file is uploaded,
// the direct-API endpoint answers, and each tab is saved as build/screenshots/gallery-<tab>.png.
// Every renderer's class is on one of the tabs, so the screenshots show every renderer.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { buildProgramDir, launchBrowser, openPage, saveScreenshot, startServer, waitForText } from './harness.mjs';

const answerTimeout = { timeout: 15000 };

const waitForStatus = (page, expected) => waitForText(page, '#labelstatus', expected);

// The tabs in order, each with the control a person would try there.
const tabs = [
  {
    shot: 'text', caption: 'Text and buttons',
    ids: ['buttonhello', 'bitbtnok', 'bitbtncancel', 'speedbold', 'speedcenter', 'editname', 'memonotes', 'spineditquantity'],
    async use(page) {
      await page.click('#buttonhello');
      await waitForStatus(page, 'Hello! The button was pressed 1 time');
      await page.click('#editname');
      await page.keyboard.insertText('Ada 你好');
      await page.keyboard.press('Enter');
      await waitForStatus(page, 'Name: Ada 你好');
    },
  },
  {
    shot: 'choices', caption: 'Choices',
    ids: ['checkboxnews', 'radiodelivery', 'radiopickup', 'radiogroupsize', 'toggleswitchgift', 'comboboxcountry',
          'listboxfruit', 'checklistboxtoppings'],
    async use(page) {
      await page.click('#checkboxnews');
      await waitForStatus(page, 'Newsletter: yes');
      await page.locator('#listboxfruit .vnlistboxitem', { hasText: 'Cherry' }).click();
      await waitForStatus(page, 'Fruit: Cherry');
    },
  },
  {
    shot: 'dates', caption: 'Dates and ranges',
    ids: ['datetimepickerdelivery', 'monthcalendar1', 'trackbarvolume', 'progressbarvolume'],
    async use(page) {
      const runway = await page.locator('#trackbarvolume .el-slider__runway').boundingBox();
      await page.mouse.click(runway.x + runway.width / 2, runway.y + runway.height / 2);
      await waitForStatus(page, 'Volume: 50 %');
      await page.waitForFunction(() => window._this.progressbarvolume__pct === 50, null, answerTimeout);
    },
  },
  {
    shot: 'data', caption: 'Data',
    ids: ['stringgridinvoices', 'listviewfiles', 'treeviewplaces'],
    async use(page) {
      const rows = await page.locator('#stringgridinvoices tr').count();
      assert.ok(rows > 10 && rows < 301, `one page of the 300 invoices, not ${rows} rows`);
      // The invoice number is the fixed column; a person clicks the customer beside it.
      await page.locator('#stringgridinvoices tr', { hasText: 'INV-1003' }).locator('td').nth(1).click();
      await waitForStatus(page, 'INV-1003: Chen Wei, 173.38');
    },
  },
  {
    shot: 'layout', caption: 'Layout',
    ids: ['panelsplit', 'panelleft', 'splitter1', 'panelcard', 'groupboxcontact', 'scrollboxrows', 'shape1',
          'image1', 'statusbar1'],
    async use(page) {
      // The bar inside the container panel resizes the side panel beside it.
      const bar = await page.locator('#splitter1').boundingBox();
      await page.mouse.move(bar.x + bar.width / 2, bar.y + 100);
      await page.mouse.down();
      await page.mouse.move(bar.x + bar.width / 2 + 50, bar.y + 100, { steps: 5 });
      await page.mouse.up();
      await waitForStatus(page, 'Side panel: 200 px');
      await page.waitForFunction(() => document.getElementById('panelleft').getBoundingClientRect().width === 200, null,
        answerTimeout);
      await page.click('#buttonshape');
      await waitForStatus(page, 'Shape: rounded rectangle');
      await page.click('#buttoncard');
      await waitForStatus(page, 'Card: signed out (not really)');
      await page.waitForFunction(() => {
        const image = document.getElementById('image1');
        return image && image.complete && image.naturalWidth > 0;
      }, null, answerTimeout);
    },
  },
  {
    shot: 'menus', caption: 'Menus',
    ids: ['mainmenu1', 'panelpopup'],
    async use(page) {
      await page.locator('#mainmenu1 .el-submenu__title', { hasText: 'File' }).click();
      const item = page.locator('.el-menu--horizontal .el-menu-item', { hasText: 'New invoice' });
      await item.waitFor({ state: 'visible', ...answerTimeout });
      await item.click();
      await waitForStatus(page, 'Menu: New invoice');
      const box = await page.locator('#panelpopup').boundingBox();
      await page.mouse.click(box.x + 60, box.y + 40, { button: 'right' });
      await page.waitForSelector('#popupmenu1', { state: 'visible', ...answerTimeout });
      await page.locator('#popupmenu1 .el-dropdown-menu__item', { hasText: 'Paste' }).click();
      await waitForStatus(page, 'Popup menu: Paste');
    },
  },
  {
    shot: 'live', caption: 'Live',
    ids: ['buttonclock', 'labelclock', 'buttonupload', 'labelupload', 'labelorders', 'labelapi'],
    async use() { /* the clock, the upload and the endpoint have tests of their own below */ },
  },
];

describe('gallery demo', () => {
  let server;
  let browser;
  let visit;
  let page;
  const posts = [];

  before(async () => {
    // The demo's picture lives in the program folder's media/, which the harness does not copy.
    const picture = path.join(buildProgramDir, 'media', 'vorna.svg');
    server = await startServer({ files: { 'media/vorna.svg': fs.readFileSync(picture, 'utf8') } });
    browser = await launchBrowser();
    visit = await openPage(browser, server.url('/gallery'), {
      prepare: (context, p) => p.on('request', (r) => {
        if (r.url().endsWith('/vorna/post'))
          posts.push(r.url());
      }),
    });
    page = visit.page;
    await page.waitForFunction(() => window._this !== undefined, null, answerTimeout);
  });

  after(async () => {
    await visit?.close();
    await browser?.close();
    await server?.stop();
  });

  test('the page loads with seven tabs, the menu bar and the status bar, without errors', async () => {
    assert.equal(visit.response.status(), 200);
    assert.equal(await page.title(), 'Vorna gallery');
    const headers = await page.locator('#pagecontrol1 .el-tabs__item').allTextContents();
    assert.deepEqual(headers.map((h) => h.trim()), tabs.map((t) => t.caption));
    for (const id of ['mainmenu1', 'statusbar1', 'labelstatus'])
      assert.ok(await page.isVisible(`#${id}`), id);
    assert.deepEqual(visit.problems(), []);
  });

  for (const [index, tab] of tabs.entries()) {
    test(`the ${tab.caption} tab shows its controls and one of them works`, async () => {
      if (index > 0) {
        await page.locator('#pagecontrol1 .el-tabs__item', { hasText: tab.caption }).click();
        await waitForStatus(page, `Tab: ${tab.caption}`);
        await waitForText(page, '#statusbar1', new RegExp(`^${tab.caption}`));
      }
      for (const id of tab.ids)
        assert.equal(await page.locator(`#${id}`).count(), 1, id);
      for (const id of tab.ids.filter((i) => !['mainmenu1', 'statusbar1', 'splitter1'].includes(i)))
        assert.ok(await page.isVisible(`#${id}`), `${id} is visible on its tab`);
      await tab.use(page);
      await saveScreenshot(page, `gallery-${tab.shot}`);
    });
  }

  test('the clock is pushed down the event channel: two times arrive without a message from the page', async () => {
    await page.click('#buttonclock');
    await waitForStatus(page, 'Clock started: the server pushes the time every second');
    const time = /^Server time: \d\d:\d\d:\d\d$/;
    await waitForText(page, '#labelclock', time);
    const first = (await page.textContent('#labelclock')).trim();
    const sent = posts.length;
    await page.waitForFunction((t) => {
      const now = document.getElementById('labelclock').textContent.trim();
      return /^Server time: \d\d:\d\d:\d\d$/.test(now) && now !== t;
    }, first, answerTimeout);
    assert.equal(posts.length, sent, 'the new time came without a post');
    await saveScreenshot(page, 'gallery-live');
    await page.click('#buttonclock');
    await waitForText(page, '#labelclock', 'The clock is stopped');
  });

  test('the upload button picks a file and the form names what was stored', async () => {
    const [chooser] = await Promise.all([page.waitForEvent('filechooser', answerTimeout), page.click('#buttonupload')]);
    await chooser.setFiles({ name: 'hello 你好.txt', mimeType: 'text/plain', buffer: Buffer.from('hello gallery') });
    await waitForText(page, '#labelupload', 'Stored 1 file: hello 你好.txt');
    const stored = fs.readdirSync(path.join(server.dir, 'upload')).filter((f) => !f.startsWith('.'));
    assert.deepEqual(stored.map((f) => fs.readFileSync(path.join(server.dir, 'upload', f), 'utf8')), ['hello gallery']);
  });

  test('the direct-API endpoint answers JSON and refuses a bad count', async () => {
    // POST gets the JSON content type from the host; GET carries the same text.
    const ask = (query) => page.evaluate(async (q) => {
      const answer = await fetch('/galleryapi.dll', { method: 'POST', body: q });
      return { type: answer.headers.get('content-type'), body: await answer.json() };
    }, query);
    const good = await ask('json=1&count=41');
    assert.match(good.type, /^application\/json/);
    assert.equal(good.body.ok, true);
    assert.equal(good.body.count, 42);
    assert.equal(good.body.next, '/galleryapi.dll?json=1&count=42');
    assert.ok(Math.abs(Date.parse(good.body.time) - Date.now()) < 60000, good.body.time);
    const bad = await ask('json=1&count=-5');
    assert.equal(bad.body.ok, false);
    assert.match(bad.body.error, /count/);
    // The link on the Live tab opens the endpoint in a window of its own.
    const [opened] = await Promise.all([page.context().waitForEvent('page', answerTimeout), page.click('#labelapi')]);
    await opened.waitForLoadState();
    const shown = JSON.parse(await opened.textContent('body'));
    assert.equal(shown.count, 2);
    await opened.close();
  });

  test('no script error and no failed request on the way', async () => {
    assert.deepEqual(visit.problems(), []);
  });

  test('the landing page leads to the gallery', async () => {
    const landing = await openPage(browser, server.url('/'));
    try {
      const { page: start } = landing;
      await start.waitForFunction(() => window._this !== undefined, null, answerTimeout);
      await start.click('#labelgallery');
      await start.waitForURL(/\/gallery$/, answerTimeout);
      await start.waitForFunction(() => document.title === 'Vorna gallery', null, answerTimeout);
      assert.deepEqual([...landing.pageErrors, ...landing.consoleErrors, ...landing.badResponses], []);
    } finally {
      await landing.close();
    }
  });
});
