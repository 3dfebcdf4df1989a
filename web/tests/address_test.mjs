// The page against hostile addresses and inputs: whatever the query and the fragment
// hold, the page loads its own files only (no script from the address, none from another
// origin), puts nothing of the address into the document as HTML, and says why it runs
// nothing for a link it cannot read; its Content-Security-Policy stops an inline script
// and code made from text. Stop at once after Run, and a new address during a run, leave
// the page true to the run; Find refuses what zetpa-survey --find refuses, in its words.
//   node address_test.mjs WEB_DIR NATIVE_ZETPA NATIVE_ZETPA_SURVEY
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import {spawnSync} from 'node:child_process';
import {serve, launch, open, run_status, saved_bytes, fail} from './browser.mjs';

const [web_dir, zetpa_arg, survey_arg] = process.argv.slice(2);
const root = path.resolve(web_dir);
const native_zetpa = path.resolve(zetpa_arg);
const native_survey = path.resolve(survey_arg);

function native_run(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zetpa-address-'));
  const run = spawnSync(native_zetpa, args, {cwd: dir, encoding: 'buffer'});
  const files = {};
  for (const name of fs.readdirSync(dir)) files[name] = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, {recursive: true});
  return {...run, files};
}

// A log named as the page names standard output: every save has a name of its own (as a
// disk that ignores case sees it), the log's bytes under its name, the console's beside.
async function saves_apart(page, args, log) {
  const saved = await saved_bytes(page);
  const names = Object.keys(saved);
  const expected = native_run(args);
  const stdout = await page.$eval('#saves a[data-label=stdout]', (a) => a.download);
  return stdout !== log && new Set(names.map((n) => n.toLowerCase())).size === names.length && names.length === 3 &&
      saved[log].equals(expected.files[log]) && saved[stdout].equals(expected.stdout);
}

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

// Each address: the query and fragment after index.html; the module the page refuses;
// the status of the run the fragment starts (null when it starts none); what the hint
// under the command line says; a check of the saves.
const addresses = [
  {address: '?module=data:text/javascript,window.__pwned=1;//#-s1%20-n10',
   refused: 'data:text/javascript,window.__pwned=1;//', status: 0},
  {address: `?module=//${foreign_host}/evil`, refused: `//${foreign_host}/evil`},
  {address: `?module=http://${foreign_host}/evil.js#-s1%20-w2`, refused: `http://${foreign_host}/evil.js`, status: 0},
  {address: '?module=./zetpa', refused: './zetpa'},
  {address: '?module=zetpa.js', refused: 'zetpa.js'},
  {address: '?module=ZETPA', refused: 'ZETPA'},
  {address: '?module=zetpa-simd%00', refused: 'zetpa-simd\0'},
  {address: '?module=zetpa&module=data:,'},
  {address: '?module='},
  // HTML in the fragment reaches the command line as text, and zetpa reads it there.
  {address: '#%3Cimg%20src%3Dx%20onerror%3D%22window.__pwned%3D1%22%3E', status: 0},
  {address: '#-s1%20-w2%20%3Cimg%20src=x%20onerror=window.__pwned=1%3E.txt', status: 0},
  {address: '#-s1%20-w2%20%3Cimg/src=x/onerror=window.__pwned=1%3E', status: 2},
  // A fragment that is no URL encoding, and a NUL, which no command line holds: nothing
  // runs, and the page says why.
  {address: '#-s1%20-w%ZZ2', hint: 'not valid URL encoding'},
  {address: '#-s1%E0%A4%A', hint: 'not valid URL encoding'},
  {address: '#-s1%20-w2%20a%00b.txt', hint: 'NUL'},
  {address: '#-s1%20-w2%20stdout.txt', status: 0, saves: (page) => saves_apart(page, ['-s1', '-w2', 'stdout.txt'], 'stdout.txt')},
  {address: '#-s1%20-w2%20STDERR.TXT', status: 0, saves: (page) => saves_apart(page, ['-s1', '-w2', 'STDERR.TXT'], 'STDERR.TXT')},
];

const {server, url} = await serve(root);
const browser = await launch();
try {
  for (const {address, refused = null, status = null, hint, saves} of addresses) {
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
      hint: document.getElementById('hint').textContent,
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
    if (hint && !seen.hint.includes(hint)) problems.push(`hint ${JSON.stringify(seen.hint)}`);
    if (status === null && await page.evaluate(() => document.getElementById('run-button').disabled ||
                                                      document.getElementById('console').dataset.status !== undefined))
      problems.push('a run began');
    if (saves && !await saves(page)) problems.push('the saves are not apart');
    if (problems.length) fail(`index.html${address}: ${problems.join(', ')}`);
    else console.log(`ok: index.html${address} (${seen.engine}${ran === null ? '' : ', status ' + ran})`);
    await page.close();
  }
  check(foreign_requests === 0, `no request reached the other origin (${foreign_requests})`);

  const page = await open(browser, url + 'index.html');
  await page.click('[data-language=en]');
  const set_command = (text) => page.$eval('#command', (e, t) => {
    e.value = t;
    e.dispatchEvent(new Event('input'));
  }, text);

  // Stop pressed in the same moment as Run, while the worker still loads the module: a
  // Ctrl-C before the run, status 130, not a run of two billion spins that ends with 0.
  await set_command('-s1 -n2000000000 -b -p');
  await page.evaluate(() => {
    delete document.getElementById('console').dataset.status;
    document.getElementById('run-button').click();
    document.getElementById('stop-button').click();
  });
  let status = await run_status(page);
  check(status === 130, `Stop at once after Run ends the run with status 130 (${status})`);

  // A new address while a run goes on: the command line, the address and the run's link
  // stay those of the run under way, and the page says why the link was not opened.
  await set_command('-s1 -n0 -p');
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  await page.click('#run-button');
  await page.evaluate(() => { location.hash = '#-s2%20-w5'; });
  await new Promise((resolve) => setTimeout(resolve, 300));
  const during = await page.evaluate(() => ({command: document.getElementById('command').value,
                                              hash: location.hash, hint: document.getElementById('hint').textContent}));
  await page.click('#stop-button');
  status = await run_status(page);
  const link = await page.$eval('#run-link', (a) => new URL(a.href).hash);
  check(status === 130 && during.command === '-s1 -n0 -p' && during.hash === '#-s1%20-n0%20-p' &&
        link === '#-s1%20-n0%20-p' && during.hint.includes('link is not opened'),
        `an address changed during a run leaves the run's command line and link (${during.hash}, ${link})`);

  // Find: what zetpa-survey --find refuses at the same limits, the page refuses in its
  // words; what it takes, the page searches, and finds the seeds that zetpa-survey finds,
  // saying what it says of them (and of none, where it ends with status 1).
  // Each row: what is typed, and the value of --find it stands for.
  const finds = [
    ['175', '175'], ['175, 12, 8', '175,12,8'], ['  175 12   8 ', '175,12,8'], ['2147483647', '2147483647'],
    ['-5', '-5'], ['0', '0'], ['9'.repeat(400), '9'.repeat(400)], ['9999999999999999999999', '9999999999999999999999'],
    ['2147483648', '2147483648'], ['1,,2', '1,,2'], ['12abc', '12abc'], ['', ''], ['１７５', '１７５'], ['+5', '+5'],
    ['1.5', '1.5'], ['0x10', '0x10'],
  ];
  await set_command('-s1');
  await page.click('#tab-find');
  for (const [typed, value] of finds) {
    await page.$eval('#find-spells', (e, t) => { e.value = t; }, typed);
    await page.$eval('#find-results', (e) => { delete e.dataset.done; delete e.dataset.refused; });
    await page.click('#find-start');
    await page.waitForSelector('#find-results[data-done], #find-results[data-refused]', {timeout: 120000});
    const shown = await page.$eval('#find-results', (e) => ({
      refused: e.dataset.refused, seeds: [...e.querySelectorAll('a[data-seed]')].map((a) => Number(a.dataset.seed)),
      answer: e.querySelector('.found-count') && e.querySelector('.found-count').textContent}));
    const native = spawnSync(native_survey, ['--spins', '100000', '--find', value], {encoding: 'utf8'});
    const words = /^zetpa-survey: (.*) \(see zetpa-survey --help\)\n$/.exec(native.stderr);
    const found = [...native.stdout.matchAll(/^seed (\d+):/gm)].map((m) => Number(m[1]));
    const shown_as = typed.length > 40 ? typed.slice(0, 20) + '…' : typed;
    if (native.status === 2)
      check(words && shown.refused === `zetpa-survey refuses this: ${words[1]}`,
            `Find "${shown_as}" is refused in zetpa-survey's words (${shown.refused && shown.refused.slice(0, 90)})`);
    else
      check((native.status === 0 || native.status === 1) && shown.refused === undefined &&
            shown.seeds.join() === found.join() && shown.answer === (found.length ? native.stdout.split('\n').filter((l) => l !== '' && !l.startsWith('seed ')).join('\n')
                                                  : native.stderr.trimEnd()),
            `Find "${shown_as}" finds zetpa-survey's ${found.length} seeds (${shown.seeds.length}), ` +
            `in its words (${shown.answer.split('\n')[0]})`);
  }
  await page.close();

  // The policy itself: an inline script and a timer of text are refused and reported.
  const bare = await browser.newPage();
  await bare.evaluateOnNewDocument(() => {
    window.__violations = [];
    document.addEventListener('securitypolicyviolation', (e) => window.__violations.push(e.violatedDirective));
  });
  await bare.goto(url + 'index.html', {waitUntil: 'load'});
  await bare.waitForSelector('body[data-ready="true"]', {timeout: 60000});
  const blocked = await bare.evaluate(async () => {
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
  await bare.close();
} finally {
  await browser.close();
  server.close();
  foreign.close();
}
