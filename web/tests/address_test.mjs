// The page against hostile addresses: whatever the query and the fragment hold, the page
// loads its own files only (no script from the address, none from another origin), puts
// nothing of the address into the document as HTML, and its Content-Security-Policy stops
// an inline script and code made from text.
//   node address_test.mjs WEB_DIR
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import {serve, launch, run_status, fail} from './browser.mjs';

const [web_dir] = process.argv.slice(2);
const root = path.resolve(web_dir);

function check(condition, what) {
  if (condition) console.log('ok: ' + what);
  else fail(what);
}

// Another origin, which counts what is asked of it: the page must ask it nothing.
let foreign_requests = 0;
const foreign = http.createServer((request, response) => {
  ++foreign_requests;
  response.writeHead(200, {'Content-Type': 'text/javascript'}).end('self.__pwned = 1;');
});
await new Promise((resolve) => foreign.listen(0, '127.0.0.1', resolve));
const foreign_host = `127.0.0.1:${foreign.address().port}`;

// The page's own files: what the build put in its folder.
const own_files = new Set(fs.readdirSync(root).filter((f) => fs.statSync(path.join(root, f)).isFile()));

// Each address: the query and fragment after index.html, the module the page refuses (or
// null), and the status of the run the fragment starts (or null when it starts none).
const addresses = [
  ['?module=data:text/javascript,window.__pwned=1;//#-s1%20-n10', 'data:text/javascript,window.__pwned=1;//', 0],
  [`?module=//${foreign_host}/evil`, `//${foreign_host}/evil`, null],
  [`?module=http://${foreign_host}/evil.js#-s1%20-w2`, `http://${foreign_host}/evil.js`, 0],
  ['?module=./zetpa', './zetpa', null],
  ['?module=zetpa.js', 'zetpa.js', null],
  ['?module=ZETPA', 'ZETPA', null],
  ['?module=zetpa-simd%00', 'zetpa-simd\0', null],
  ['?module=zetpa&module=data:,', null, null],
  ['?module=', null, null],
  // HTML in the fragment reaches the command line as text, and zetpa reads it there.
  ['#%3Cimg%20src%3Dx%20onerror%3D%22window.__pwned%3D1%22%3E', null, 0],
  ['#-s1%20-w2%20%3Cimg%20src=x%20onerror=window.__pwned=1%3E.txt', null, 0],
  ['#-s1%20-w2%20%3Cimg/src=x/onerror=window.__pwned=1%3E', null, 2],
];

const {server, url} = await serve(root);
const browser = await launch();
try {
  for (const [address, refused, status] of addresses) {
    const page = await browser.newPage();
    const requests = [];
    page.on('request', (r) => requests.push(r.url()));
    page.on('pageerror', (e) => fail(`${address}: page error ${e.message}`));
    await page.evaluateOnNewDocument(() => {
      window.__violations = [];
      document.addEventListener('securitypolicyviolation',
                                (e) => window.__violations.push(`${e.violatedDirective} ${e.blockedURI}`));
    });
    await page.goto(url + 'index.html' + address, {waitUntil: 'load'});
    let ran = null;
    try {
      await page.waitForSelector('body[data-ready="true"]', {timeout: 30000});
      if (status !== null) ran = await run_status(page);
    } catch (e) {
      fail(`index.html${address}: the page did not open (${e.message})`);
      await page.close();
      continue;
    }
    const seen = await page.evaluate(() => ({
      pwned: window.__pwned !== undefined,
      violations: window.__violations,
      notice: document.getElementById('notice').hidden ? null : document.getElementById('notice').textContent,
      engine: document.getElementById('scan-path').textContent,
      foreign_elements: document.querySelectorAll('img, iframe, object, embed').length,
      scripts: [...document.scripts].map((s) => s.getAttribute('src')),
    }));
    const strangers = requests.filter((r) => {
      const u = new URL(r);
      return u.protocol !== 'blob:' && (u.origin !== new URL(url).origin || !own_files.has(u.pathname.slice(1)));
    });
    const problems = [];
    if (seen.pwned) problems.push('a script from the address ran');
    if (strangers.length) problems.push('asked for ' + strangers.join(' '));
    if (seen.foreign_elements || seen.scripts.join() !== 'main.js') problems.push('the address made elements');
    if (seen.violations.length) problems.push('policy violations: ' + seen.violations.join('; '));
    if (ran !== status) problems.push(`run status ${ran}, not ${status}`);
    if (refused === null ? seen.notice !== null : !(seen.notice || '').includes(refused))
      problems.push(`notice ${JSON.stringify(seen.notice)}`);
    if (!/^zetpa(-simd)?\.wasm, /.test(seen.engine)) problems.push(`the page runs ${seen.engine}`);
    if (problems.length) fail(`index.html${address}: ${problems.join(', ')}`);
    else console.log(`ok: index.html${address} (${seen.engine}${ran === null ? '' : ', status ' + ran})`);
    await page.close();
  }
  check(foreign_requests === 0, `no request reached the other origin (${foreign_requests})`);

  // The policy itself: an inline script and a timer of text are refused and reported.
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective));
  });
  await page.goto(url + 'index.html', {waitUntil: 'load'});
  await page.waitForSelector('body[data-ready="true"]', {timeout: 60000});
  const blocked = await page.evaluate(async () => {
    const s = document.createElement('script');
    s.textContent = 'window.__inline = 1';
    document.body.append(s);
    setTimeout('window.__timer = 1', 0);
    const f = document.createElement('script');
    f.src = `${location.protocol}//${location.hostname}:1/x.js`;
    document.body.append(f);
    await new Promise((resolve) => setTimeout(resolve, 200));
    return {inline: window.__inline, timer: window.__timer, violations: window.__violations};
  });
  check(blocked.inline === undefined && blocked.timer === undefined &&
        ['script-src-elem', 'script-src'].every((d) => blocked.violations.includes(d)),
        `the policy stops an inline script, a timer of text and a script of another origin (${blocked.violations.join(', ')})`);
  await page.close();
} finally {
  await browser.close();
  server.close();
  foreign.close();
}
