// The page driven as a person drives it: the controls and the command line, a run shown as
// the console shows it, Stop, a link, a typed trap, the survey and the search for a seed.
// Screenshots of the views go to WEB_DIR/screenshots for a person to look at.
//   node person_test.mjs WEB_DIR NATIVE_ZETPA
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {spawnSync} from 'node:child_process';
import {serve, launch, open, run_status, saved_bytes, fail} from './browser.mjs';

const [web_dir, native_arg] = process.argv.slice(2);
const native = path.resolve(native_arg);
const shots = path.join(path.resolve(web_dir), 'screenshots');
fs.mkdirSync(shots, {recursive: true});

function native_run(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zetpa-person-'));
  const run = spawnSync(native, args, {cwd: dir, encoding: 'buffer', maxBuffer: 1 << 28});
  fs.rmSync(dir, {recursive: true});
  return run;
}

// The text that a console shows for bytes: Shift-JIS decoded, no sequences, no CR or bell.
function shown(bytes) {
  return new TextDecoder('shift_jis').decode(bytes).replace(/\x1b\[[0-9;]*m/g, '')
      .replace(/[\r\x07]/g, '');
}

function check(condition, what) {
  if (condition) console.log('ok: ' + what);
  else fail(what);
}

async function set_command(page, text) {
  await page.$eval('#command', (e) => { e.value = ''; });
  await page.type('#command', text);
}

async function click_run_and_wait(page) {
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  await page.click('#run-button');
  return run_status(page);
}

const {server, url} = await serve(path.resolve(web_dir));
const browser = await launch();
try {
  const page = await open(browser, url + 'index.html');
  check((await page.$eval('[data-label=about]', (e) => e.textContent)).includes('zetpa'),
        'the page says what zetpa is');
  const engine = await page.$eval('#scan-path', (e) => e.textContent);
  check(engine === 'zetpa-simd.wasm, wasm-simd128',
        `a browser with WebAssembly SIMD gets the SIMD module (${engine})`);
  await page.click('[data-language=ja]');
  const ja = await page.$eval('#run-button', (e) => e.textContent);
  await page.click('[data-language=en]');
  const en = await page.$eval('#run-button', (e) => e.textContent);
  check(ja === '実行' && en === 'Run', 'the labels switch between Japanese and English');
  await page.focus('#tab-run');
  await page.keyboard.press('ArrowRight');
  const keyed = await page.evaluate(() => [document.activeElement.id,
    document.getElementById('survey').hidden, document.getElementById('run').hidden]);
  check(keyed[0] === 'tab-survey' && !keyed[1] && keyed[2], 'the arrow keys move between the tabs');
  await page.keyboard.press('ArrowLeft');

  // The controls make the command line; the run shows what the console shows, the banner
  // and the finish message from standard error in their places around the output.
  await page.click('#clock');  // the clock off, if it was on
  if (await page.$eval('#clock', (e) => e.checked)) await page.click('#clock');
  await page.$eval('#seed', (e) => { e.value = ''; });
  await page.type('#seed', '1');
  await page.click('[name=layout][value=table]');
  await page.click('[name=statistics][value=screen]');
  const made = await page.$eval('#command', (e) => e.value);
  check(made === '-n100000 -s1 -l -t', `the controls make the command line (${made})`);
  let status = await click_run_and_wait(page);
  const native_table = native_run(made.split(' '));
  const err = native_table.stderr;
  const finish_at = err.indexOf(Buffer.from('\r\n\x07'));
  const expected = shown(err.subarray(0, finish_at)) + shown(native_table.stdout) +
      shown(err.subarray(finish_at));
  const console_text = await page.$eval('#console', (e) => e.textContent);
  check(status === 0 && console_text === expected,
        'a table run shows the console text of native zetpa, standard error in place');
  check(await page.$eval('#console', (e) => !!e.querySelector('.bg6') && !!e.querySelector('.fg5')),
        'the banner has its colours');
  await page.click('[data-language=ja]');
  await page.screenshot({path: path.join(shots, 'run.png')});
  await page.click('[data-language=en]');

  // A list run marks its jackpots in colour.
  await set_command(page, '-s1 -w30');
  status = await click_run_and_wait(page);
  check(status === 0 && await page.$eval('#console', (e) => !!e.querySelector('.fg2.ul')),
        'kakuhen jackpots are green and underlined');

  // A command line typed in sets the controls by zetpa's rules.
  await set_command(page, '-s7 -w20 -b -p out.txt -l');
  const c = await page.evaluate(() => ({
    seed: document.getElementById('seed').value,
    limit: document.getElementById('limit').value,
    kind: document.querySelector('[name=limit_kind]:checked').value,
    layout: document.querySelector('[name=layout]:checked').value,
    plain: document.getElementById('plain').checked,
    log: document.getElementById('log-file').value,
    statistics: document.querySelector('[name=statistics]:checked').value,
  }));
  check(c.seed === '7' && c.limit === '20' && c.kind === 'jackpots' && c.layout === 'brief' &&
        c.plain && c.log === 'out.txt' && c.statistics === 'screen',
        'a typed command line sets the controls, the -l after the log file ignored');
  await set_command(page, '-s1 -n 5000');
  let hint = await page.$eval('#hint', (e) => e.textContent);
  check(hint.includes('-n5000') && hint.length > 0, 'a blank between -n and its number gets a hint');
  check(await page.$eval('#limit', (e) => e.value) === '0', '... and the bare -n is a limit of 0');
  for (const [typed, glued] of [['-s 5', '-s5'], ['-w 10', '-w10']]) {
    await set_command(page, typed);
    hint = await page.$eval('#hint', (e) => e.textContent);
    check(hint.includes(glued), `"${typed}" gets the hint as "-n 5000" does (${hint})`);
  }
  await set_command(page, '-s1 -n0');
  hint = await page.$eval('#hint', (e) => e.textContent);
  check(hint !== '', 'a run that no limit ends is warned of before it starts');
  // The module's reading comes back as JSON, a backslash in a name escaped.
  await set_command(page, '-s1 ..\\out.txt');
  const log_name = await page.$eval('#log-file', (e) => e.value);
  check(log_name === '..\\out.txt', `a log file named ..\\out.txt reaches the controls (${log_name})`);

  // A letter outside the table: zetpa's own answer, the usage text, status 1.
  await set_command(page, '-h');
  status = await click_run_and_wait(page);
  check(status === 1 && (await page.$eval('#console', (e) => e.textContent)).includes('使い方'),
        '-h shows the usage text with status 1');

  // Stop is Ctrl-C: status 130, the statistics of the spins made, and the same bytes as a
  // native run that ends at that spin by its limit.
  await set_command(page, '-s3 -n0 -t');
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  await page.click('#run-button');
  await page.waitForFunction(() => document.querySelectorAll('#console .line').length > 3000,
                             {timeout: 60000});
  await page.click('#stop-button');
  status = await run_status(page);
  const stopped = await saved_bytes(page);
  const spins = /総回転数：(\d+)/.exec(shown(stopped['stdout.txt']));
  check(status === 130 && spins !== null, `Stop ends the run with status 130 (${status}) and its statistics`);
  if (spins) {
    const same = native_run(['-s3', '-n' + spins[1], '-t']);
    check(same.stdout.equals(stopped['stdout.txt']) && same.stderr.equals(stopped['stderr.txt']),
          `the stopped run's bytes are those of zetpa -s3 -n${spins[1]} -t`);
  }

  // Ctrl-C on the page is the same Stop.
  await set_command(page, '-s2 -n0');
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  await page.click('#run-button');
  await page.waitForFunction(() => document.querySelectorAll('#console .line').length > 100,
                             {timeout: 60000});
  await page.focus('#console');
  await page.keyboard.down('Control');
  await page.keyboard.press('c');
  await page.keyboard.up('Control');
  check(await run_status(page) === 130, 'Ctrl-C on the page stops the run with status 130');

  // A run seeded from the clock puts its seed into the address.
  await set_command(page, '-w3');
  status = await click_run_and_wait(page);
  const address = await page.evaluate(() => location.hash);
  check(status === 0 && /^#-s-?\d+%20-w3$/.test(address), `a clock run's link holds its seed (${address})`);

  // A link opens the run at once, with the controls set.
  const linked = await open(browser, url + 'index.html', '#-s5%20-w10%20-l');
  status = await run_status(linked);
  const lc = await linked.evaluate(() => [document.getElementById('seed').value,
    document.querySelector('[name=layout]:checked').value, document.getElementById('command').value]);
  check(status === 0 && lc[0] === '5' && lc[1] === 'table' && lc[2] === '-s5 -w10 -l',
        'a link sets the controls and runs at once');
  const linked_saved = await saved_bytes(linked);
  check(linked_saved['stdout.txt'].equals(native_run(['-s5', '-w10', '-l']).stdout),
        "the link's run has native zetpa's bytes");
  await linked.close();

  // Every evening at small limits, this evening marked on both charts.
  await set_command(page, '-s1234 -n2000');
  await page.click('#tab-survey');
  await page.click('#survey-start');
  await page.waitForSelector('#survey[data-done]', {timeout: 300000});
  const survey = await page.evaluate(() => ({
    done: document.getElementById('survey').dataset.done,
    charts: document.querySelectorAll('#charts svg').length,
    marks: document.querySelectorAll('#charts .mark').length,
    curves: document.querySelectorAll('#charts .theory').length,
    summary: document.getElementById('survey-summary').textContent,
  }));
  check(survey.done === '65536' && survey.charts === 2 && survey.marks === 2,
        'the survey makes every seed and marks this evening on both charts');
  check(survey.summary.includes('1234'), "the summary ranks this evening's seed");
  check(survey.curves === 2, 'both charts have the curve of a truly random machine');
  await page.screenshot({path: path.join(shots, 'survey.png'), fullPage: true});

  // Stop in the middle of a survey at zetpa's default limits: the seeds done from the
  // first on, in seed order, make the summary and the CSV.
  await page.click('#tab-run');
  await set_command(page, '-s1234');
  await page.click('#tab-survey');
  await page.click('#survey-start');
  await page.waitForFunction(() => document.getElementById('survey-progress').value > 0,
                             {timeout: 300000});
  await page.click('#survey-stop');
  await page.waitForSelector('#survey[data-done]', {timeout: 60000});
  const partial = await page.evaluate(async () => {
    const text = await (await fetch(document.getElementById('survey-csv').href)).text();
    return {done: Number(document.getElementById('survey').dataset.done),
            rows: text.split('\n').length - 2,
            summary: document.getElementById('survey-summary').textContent};
  });
  check(partial.done > 0 && partial.done < 65536 && partial.rows === partial.done &&
        partial.summary.startsWith('How unusual was seed 1234') &&
        partial.summary.includes('\n\nPARTIAL survey'),
        `Stop ends the survey with the ${partial.done} seeds done from 0 on in its CSV and summary`);

  // Find my seed: the first dry spells of -s1234, typed in, find seed 1234; its link runs it.
  const first = shown(native_run(['-s1234', '-w3', '-p']).stdout).trim().split(/\s+/);
  await page.click('#tab-find');
  await page.type('#find-spells', first.join(', '));
  await page.click('#find-start');
  await page.waitForSelector('#find-results[data-done]', {timeout: 300000});
  const found = await page.$$eval('#find-results a', (as) => as.map((a) => a.dataset.seed));
  check(found.includes('1234'), `the search finds seed 1234 (${found.join(' ')})`);
  await page.screenshot({path: path.join(shots, 'find.png'), fullPage: true});
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  await page.click('#find-results a[data-seed="1234"]');
  status = await run_status(page);
  check(status === 0 && (await page.$eval('#command', (e) => e.value)).startsWith('-s1234'),
        "a found seed's link opens its run");

  // On a phone: the console scales and scrolls, nothing runs off the page.
  // (A change to a phone's viewport loads the page again, which runs its link again.)
  await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2, isMobile: true});
  await page.waitForSelector('body[data-ready="true"]');
  await run_status(page);
  await page.click('[data-language=ja]');
  await page.evaluate(() => window.scrollTo(0, 0));
  const overflow = await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth + 1);
  check(!overflow, 'on a phone the page is no wider than the screen');
  await page.screenshot({path: path.join(shots, 'run-phone.png'), fullPage: true});
} finally {
  await browser.close();
  server.close();
}
