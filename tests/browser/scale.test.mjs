// Three servers behind HAProxy running the shipped deploy/haproxy.cfg: Chromium opens a page
// through the proxy, is pinned to one server by the proxy's cookie, and every click reaches the
// instance that built its page.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { freePort, launchBrowser, openPage, saveScreenshot, startServer } from './harness.mjs';

const haproxy = ['/usr/sbin/haproxy', '/usr/bin/haproxy'].find((file) => fs.existsSync(file));
const shippedConfig = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'deploy', 'haproxy.cfg');

// The shipped file for this test: a loopback listening port, the test's servers, and nothing that
// needs privileges, a raised descriptor limit or the system log.
function proxyConfig(listenPort, serverPorts) {
  const out = [];
  let serversWritten = false;
  for (const line of fs.readFileSync(shippedConfig, 'utf8').split('\n')) {
    const first = line.trim().split(/\s+/)[0];
    if (['log', 'chroot', 'user', 'group', 'daemon', 'maxconn'].includes(first))
      continue;
    if (first === 'bind') {
      out.push(`    bind 127.0.0.1:${listenPort}`);
    } else if (first === 'server') {
      if (!serversWritten)
        for (const port of serverPorts)
          out.push(`    server vorna${port} 127.0.0.1:${port} cookie vorna${port}`);
      serversWritten = true;
    } else {
      out.push(line);
    }
  }
  return out.join('\n');
}

function listening(port) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => { socket.destroy(); resolve(true); });
    socket.on('error', () => resolve(false));
  });
}

describe('several servers behind HAProxy', { skip: haproxy ? false : 'haproxy is not installed' }, () => {
  const servers = [];
  let proxy;
  let proxyPort;
  let proxyDir;
  let browser;

  before(async () => {
    for (let i = 0; i < 3; ++i) {
      servers.push(await startServer({
        buildPlugins: false,
        modules: { apps: ['smoke.dll'], vcls: ['vntbutton.dll', 'vntlabel.dll'] },
        config: { port: 9000, trusted_proxies: ['127.0.0.1'] },
      }));
    }
    proxyDir = fs.mkdtempSync(path.join(os.tmpdir(), 'vorna-haproxy-'));
    proxyPort = await freePort();
    const cfg = path.join(proxyDir, 'haproxy.cfg');
    fs.writeFileSync(cfg, proxyConfig(proxyPort, servers.map((s) => s.port)));
    proxy = spawn(haproxy, ['-db', '-f', cfg], { stdio: ['ignore', 'ignore', 'inherit'] });
    for (let i = 0; i < 200 && !(await listening(proxyPort)); ++i)
      await new Promise((resolve) => setTimeout(resolve, 50));
    browser = await launchBrowser();
  });

  after(async () => {
    await browser?.close();
    if (proxy && proxy.exitCode === null) {
      const gone = new Promise((resolve) => proxy.once('exit', resolve));
      process.kill(proxy.pid, 'SIGTERM');
      await gone;
    }
    for (const server of servers)
      await server.stop();
    if (proxyDir)
      fs.rmSync(proxyDir, { recursive: true, force: true });
  });

  test('a page opened through the proxy counts its clicks', async () => {
    const visit = await openPage(browser, `http://127.0.0.1:${proxyPort}/smoke`);
    try {
      const { page } = visit;
      await page.waitForFunction(() => window._this !== undefined, null, { timeout: 15000 });
      await page.waitForSelector('#_loading', { state: 'hidden', timeout: 15000 });
      assert.equal(await page.title(), 'Browser Smoke');
      const cookies = await visit.context.cookies();
      const pin = cookies.find((c) => c.name === 'VNSRV');
      assert.ok(pin, JSON.stringify(cookies));
      assert.ok(servers.some((s) => pin.value === `vorna${s.port}`), pin.value);

      for (let n = 1; n <= 3; ++n) {
        await page.click('#button1');
        await page.waitForFunction((text) => document.getElementById('label1')?.textContent === text,
          `Clicked ${n}`, { timeout: 15000 });
      }
      // The clicks reached the server the cookie names, and only that one.
      const pinned = servers.find((s) => pin.value === `vorna${s.port}`);
      for (const server of servers)
        assert.equal(server.log().includes('Enter event'), server === pinned, `server ${server.port}`);
      assert.deepEqual(visit.problems(), []);
    } finally {
      await saveScreenshot(visit.page, 'scale-haproxy').catch(() => {});
      await visit.close();
    }
  });
});
