// What the page's tests share: a static server for the built page, headless Chromium from the
// system through puppeteer-core (which downloads no browser), and the page driven as a
// person drives it.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
               '.wasm': 'application/wasm'};

// Serves `root` on a free port of 127.0.0.1, as python3 -m http.server would.
export async function serve(root) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = path.join(root, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(root) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

export async function launch() {
  return puppeteer.launch({
    executablePath: process.env.ZETPA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--headless=new'],
  });
}

// A page of the browser at the page's address, once the page is ready.
export async function open(browser, url, fragment = '') {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') console.error('page console:', m.text());
  });
  await page.setViewport({width: 1100, height: 900});
  await page.goto(url + fragment, {waitUntil: 'load'});
  await page.waitForSelector('body[data-ready="true"]', {timeout: 60000});
  return page;
}

// The end of the run under way: the console's data-status.
export async function run_status(page, timeout = 120000) {
  await page.waitForSelector('#console[data-status]', {timeout});
  return Number(await page.$eval('#console', (e) => e.dataset.status));
}

// The bytes that the page offers to save after a run, by the file name each is saved as.
export async function saved_bytes(page) {
  const saved = await page.$$eval('#saves a[download]', async (links) => {
    const out = {};
    for (const a of links) {
      const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      out[a.download] = btoa(text);
    }
    return out;
  });
  const result = {};
  for (const [name, b64] of Object.entries(saved)) result[name] = Buffer.from(b64, 'base64');
  return result;
}

export function fail(message) {
  console.error('FAILED: ' + message);
  process.exitCode = 1;
}
