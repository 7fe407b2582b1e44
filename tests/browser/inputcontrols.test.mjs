// The input, button and layout controls in Chromium with the build's renderer modules, used as a
// person would: a radio of a radio group picked, a spin edit typed into and stepped, a switch
// flipped, speed buttons pressed down and up, bit buttons clicked, and a group box, a card panel,
// shapes and a scroll box seen with their children (the edit in the group box typed into, the
// button in the card and the one scrolled to in the scroll box clicked). After each answer the
// form's status label must show what its handler saw.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchBrowser, openPage, saveScreenshot, startServer, waitForText } from './harness.mjs';

const answerTimeout = { timeout: 15000 };

// True when the element with the id lies inside the element with the other id.
function isInside(page, childId, containerId) {
  return page.evaluate(([child, container]) =>
    Boolean(document.getElementById(container)?.contains(document.getElementById(child))), [childId, containerId]);
}

describe('input controls', () => {
  let server;
  let browser;
  let visit;
  let page;

  before(async () => {
    server = await startServer({ modules: { apps: ['inputcontrols.dll'] } });
    browser = await launchBrowser();
    visit = await openPage(browser, server.url('/inputcontrols'));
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
    assert.equal(await page.title(), 'Input controls');
    for (const id of ['radiogroupsize', 'spineditcount', 'toggleswitchwifi', 'speedbold', 'speeditalic', 'speedleft',
                      'speedright', 'bitbtnok', 'bitbtncancel', 'groupboxaddress', 'panelcard', 'shapelamp', 'shapebox',
                      'scrollboxlist'])
      assert.ok(await page.isVisible(`#${id}`), id);
    await saveScreenshot(page, 'input-controls');
    assert.deepEqual(visit.problems(), []);
  });

  test('a radio of the radio group is picked', async () => {
    const radios = page.locator('#radiogroupsize .el-radio');
    assert.equal(await radios.count(), 4);
    // Two columns: Medium sits beside Small, Large under it.
    const small = await radios.nth(0).boundingBox();
    const medium = await radios.nth(1).boundingBox();
    const large = await radios.nth(2).boundingBox();
    assert.ok(Math.abs(small.y - medium.y) < 2 && medium.x > small.x, JSON.stringify([small, medium]));
    assert.ok(large.y > small.y + 5, JSON.stringify([small, large]));
    await radios.filter({ hasText: 'Large' }).click();
    await waitForText(page, '#labelstatus', 'Size: Large');
    assert.equal(await page.evaluate(() => window._this.radiogroupsize__idx), 2);
    assert.equal(await page.locator('#radiogroupsize .el-radio.is-checked').textContent(), 'Large');
    await saveScreenshot(page, 'input-radiogroup');
  });

  test('the spin edit takes a typed number and steps', async () => {
    const input = page.locator('#spineditcount input');
    await input.fill('12');
    await input.press('Enter');
    await waitForText(page, '#labelstatus', 'Count: 12');
    await page.click('#spineditcount .el-input-number__increase');
    await waitForText(page, '#labelstatus', 'Count: 13');
    await page.click('#spineditcount .el-input-number__decrease');
    await page.click('#spineditcount .el-input-number__decrease');
    await waitForText(page, '#labelstatus', 'Count: 11');
    // A number past MaxValue is held at the limit in the page already.
    await input.fill('99');
    await input.press('Enter');
    await waitForText(page, '#labelstatus', 'Count: 20');
    assert.equal(await input.inputValue(), '20');
    await saveScreenshot(page, 'input-spinedit');
  });

  test('the switch flips on and off', async () => {
    await page.click('#toggleswitchwifi .el-switch');
    await waitForText(page, '#labelstatus', 'Wi-Fi: on');
    assert.equal(await page.locator('#toggleswitchwifi .el-switch.is-checked').count(), 1);
    assert.equal(await page.textContent('#toggleswitchwifi .vnswitchcap'), 'Wi-Fi on');
    // The handler painted the lamp red.
    await page.waitForFunction(() => /background:#FF0000/.test(window._this.shapelamp__fig), null, answerTimeout);
    await saveScreenshot(page, 'input-switch-on');
    await page.click('#toggleswitchwifi .el-switch');
    await waitForText(page, '#labelstatus', 'Wi-Fi: off');
    assert.equal(await page.locator('#toggleswitchwifi .el-switch.is-checked').count(), 0);
    assert.equal(await page.textContent('#toggleswitchwifi .vnswitchcap'), 'Wi-Fi off');
  });

  test('speed buttons go down and come up', async () => {
    const isDown = (id) => page.locator(`#${id}`).evaluate((e) => e.classList.contains('is-down'));
    assert.ok(await isDown('speedleft'));
    await page.click('#speedright');
    await waitForText(page, '#labelstatus', 'SpeedRight: down');
    assert.ok(await isDown('speedright'));
    assert.equal(await isDown('speedleft'), false, 'the group lets the other one up');
    // The down one of a group without AllowAllUp stays down.
    await page.click('#speedright');
    await page.waitForFunction(() => window._this.speedright__down === true, null, answerTimeout);
    await page.click('#speedbold');
    await waitForText(page, '#labelstatus', 'SpeedBold: down');
    assert.ok(await isDown('speedbold'));
    await saveScreenshot(page, 'input-speedbuttons-down');
    await page.click('#speedbold');
    await waitForText(page, '#labelstatus', 'SpeedBold: up');
    assert.equal(await isDown('speedbold'), false);
    await saveScreenshot(page, 'input-speedbuttons-up');
  });

  test('bit buttons show their kind and report their modal result', async () => {
    assert.equal(await page.locator('#bitbtnok .el-icon-check').count(), 1);
    assert.equal(await page.locator('#bitbtncancel .el-icon-close').count(), 1);
    assert.ok(await page.locator('#bitbtnok').evaluate((e) => e.classList.contains('el-button--primary')));
    await page.click('#bitbtnok');
    await waitForText(page, '#labelstatus', 'Button: OK, result 1');
    await page.click('#bitbtncancel');
    await waitForText(page, '#labelstatus', 'Button: Cancel, result 2');
    await saveScreenshot(page, 'input-bitbtn');
  });

  test('the group box holds its edit under its caption', async () => {
    assert.ok(await isInside(page, 'editstreet', 'groupboxaddress'));
    const legend = page.locator('#groupboxaddress legend');
    assert.equal((await legend.textContent()).trim(), 'Address');
    const box = await page.locator('#groupboxaddress').boundingBox();
    const edit = await page.locator('#editstreet').boundingBox();
    assert.ok(Math.abs(edit.x - (box.x + 80)) <= 2 && Math.abs(edit.y - (box.y + 24)) <= 2, JSON.stringify([box, edit]));
    await page.locator('#editstreet input, input#editstreet').first().fill('Main Street 1');
    await page.locator('#editstreet input, input#editstreet').first().press('Enter');
    await waitForText(page, '#labelstatus', 'Street: Main Street 1');
    await saveScreenshot(page, 'input-groupbox');
  });

  test('the card panel shows its caption as header and its children in the body', async () => {
    assert.equal((await page.locator('#panelcard .el-card__header').textContent()).trim(), 'Account');
    assert.ok(await isInside(page, 'buttoncard', 'panelcard'));
    const body = await page.locator('#panelcard .el-card__body').boundingBox();
    const button = await page.locator('#buttoncard').boundingBox();
    assert.ok(Math.abs(button.x - (body.x + 12)) <= 2 && Math.abs(button.y - (body.y + 44)) <= 2,
              JSON.stringify([body, button]));
    await page.click('#buttoncard');
    await waitForText(page, '#labelstatus', 'Card: Sign out');
    await saveScreenshot(page, 'input-card');
  });

  test('the shapes are drawn as a circle and a dashed round rectangle', async () => {
    const lamp = await page.locator('#shapelamp .vnshapefig').evaluate((e) => {
      const s = getComputedStyle(e);
      return { w: e.offsetWidth, h: e.offsetHeight, radius: s.borderTopLeftRadius, border: s.borderTopWidth };
    });
    assert.deepEqual(lamp, { w: 60, h: 60, radius: '50%', border: '3px' });
    const box = await page.locator('#shapebox .vnshapefig').evaluate((e) => getComputedStyle(e).borderTopStyle);
    assert.equal(box, 'dashed');
    await saveScreenshot(page, 'input-shapes');
  });

  test('the scroll box scrolls to the children below its edge', async () => {
    assert.ok(await isInside(page, 'buttonbottom', 'scrollboxlist'));
    const scroller = page.locator('#scrollboxlist');
    const sizes = await scroller.evaluate((e) => [e.scrollHeight, e.clientHeight]);
    assert.ok(sizes[0] > sizes[1], JSON.stringify(sizes));
    await page.click('#buttonbottom');  // scrolled into view first
    await waitForText(page, '#labelstatus', 'Scrolled: bottom');
    assert.ok(await scroller.evaluate((e) => e.scrollTop) > 0);
    await saveScreenshot(page, 'input-scrollbox');
  });

  test('no script error and no failed request on the way', async () => {
    assert.deepEqual(visit.problems(), []);
  });
});
