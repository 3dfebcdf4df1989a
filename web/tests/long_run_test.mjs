// Runs that write more than the page keeps of a file: what it saves is the exact start of
// native zetpa's bytes, up to the cap, and the page says where and why it was cut; a run
// with a log file stopped after some seconds keeps its statistics and its log's start;
// the console holds the last lines only, whatever the run wrote.
//   node long_run_test.mjs WEB_DIR NATIVE_ZETPA
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {spawnSync} from 'node:child_process';
import {serve, launch, open, run_status, saved_bytes, fail} from './browser.mjs';

const [web_dir, native_arg] = process.argv.slice(2);
const native = path.resolve(native_arg);
const cap = 16 * 1024 * 1024;

function check(condition, what) {
  if (condition) console.log('ok: ' + what);
  else fail(what);
}

function native_run(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zetpa-long-'));
  const run = spawnSync(native, args, {cwd: dir, encoding: 'buffer', maxBuffer: 1 << 30});
  const files = {};
  for (const name of fs.readdirSync(dir)) files[name] = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, {recursive: true});
  return {...run, files};
}

const prefix_of = (kept, whole) => kept.length === Math.min(cap, whole.length) &&
    kept.equals(whole.subarray(0, kept.length));

async function notes(page) {
  return page.$$eval('#save-notes .cut', (es) => es.map((e) => [e.dataset.file, e.textContent]));
}

const {server, url} = await serve(path.resolve(web_dir));
const browser = await launch();
try {
  const page = await open(browser, `${url}index.html`);
  await page.click('[data-language=en]');

  // 80 million spins of a list with counts and averages: some 17.6 MB of standard output.
  const args = ['-s1', '-n80000000', '-m', '-i'];
  await page.evaluate((f) => { location.hash = f; }, '#' + encodeURIComponent(args.join(' ')));
  let status = await run_status(page, 300000);
  let saved = await saved_bytes(page);
  let expected = native_run(args);
  const written = expected.stdout.length;
  check(written > cap && status === 0 && prefix_of(saved['stdout.txt'], expected.stdout) &&
        saved['stderr.txt'].equals(expected.stderr),
        `a run that writes ${written} bytes saves the first ${saved['stdout.txt'].length} of them, native zetpa's`);
  let cut = await notes(page);
  check(cut.length === 1 && cut[0][0] === 'stdout.txt' && cut[0][1].includes('16,777,216') &&
        cut[0][1].includes(written.toLocaleString('en')) && cut[0][1].includes('16 MiB'),
        `the page says where and why it cut the file (${cut.map((c) => c[1]).join(' ')})`);
  await page.click('[data-language=ja]');
  const ja = (await notes(page)).map((c) => c[1]).join(' ');
  await page.click('[data-language=en]');
  check(ja.includes('16,777,216') && ja.includes('バイト'), `... in the page's language at once (${ja})`);
  const console_text = await page.$eval('#console', (e) => e.textContent);
  const lines = await page.$$eval('#console .line', (es) => es.length);
  const shown = new TextDecoder('shift_jis').decode(expected.stdout.subarray(-200000))
      .replace(/\x1b\[[0-9;]*m/g, '').replace(/[\r\x07]/g, '');
  const last_lines = shown.split('\n').slice(-1000).join('\n');
  check(lines <= 5000 && console_text.includes(last_lines),
        `the console shows the run's last lines (${lines} lines kept)`);

  // A run with a log file, stopped once its log is past the cap (the progress line on
  // standard error counts the jackpots: some 2.6 million make 17 MB of a list): its
  // statistics on standard output are whole, and its log is the start of a native run's
  // that ends at the same spin.
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  await page.evaluate((f) => { location.hash = f; }, '#' + encodeURIComponent('-s2 -n2000000000 -p -t out.txt'));
  await page.waitForFunction(() => {
    const all = [...document.getElementById('console').textContent.matchAll(/大当り +(\d+)回/g)];
    return all.length && Number(all[all.length - 1][1]) >= 2600000;
  }, {timeout: 300000, polling: 20});
  await page.click('#stop-button');
  status = await run_status(page);
  saved = await saved_bytes(page);
  const spins = /総回転数：(\d+)/.exec(new TextDecoder('shift_jis').decode(saved['stdout.txt']));
  check(status === 130 && spins !== null, `Stop ends a run with a log file with status 130 (${status})`);
  if (spins) {
    expected = native_run(['-s2', '-n' + spins[1], '-p', '-t', 'out.txt']);
    check(saved['stdout.txt'].equals(expected.stdout) && prefix_of(saved['out.txt'], expected.files['out.txt']),
          `its statistics are zetpa -s2 -n${spins[1]}'s and its log the first ${saved['out.txt'].length} ` +
          `of that run's ${expected.files['out.txt'].length} bytes`);
    cut = await notes(page);
    check((expected.files['out.txt'].length > cap) === (cut.length === 1 && cut[0][0] === 'out.txt'),
          'a note says so when the log was cut');
  }
  await page.close();
} finally {
  await browser.close();
  server.close();
}
