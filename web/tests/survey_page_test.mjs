// The survey and the search as a person reads them: limits that zetpa-survey refuses are
// refused in its words, an earlier survey's results never stand under other limits, a
// stopped survey's count never goes back and its charts keep the seed's mark, Stop before
// the theory is back ends the survey at once with zetpa-survey's summary when a signal
// stops its theory, the count is in the page's language at once; the search says how
// many seeds it found and ranks one; the saves of the last run say so once the command
// line is another.
//   node survey_page_test.mjs WEB_DIR NATIVE_ZETPA_SURVEY
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {spawn, spawnSync} from 'node:child_process';
import {serve, launch, open, run_status, fail} from './browser.mjs';

const [web_dir, survey_arg] = process.argv.slice(2);
const native_survey = path.resolve(survey_arg);
const shots = path.join(path.resolve(web_dir), 'screenshots');
fs.mkdirSync(shots, {recursive: true});

function check(condition, what) {
  if (condition) console.log('ok: ' + what);
  else fail(what);
}

// zetpa-survey with `args`, sent SIGTERM once its CSV holds every row (so while its theory
// is still worked out, where that takes longer than the runs): its standard output, its
// standard error and its status.
async function native_stopped_after_rows(args) {
  const csv = path.join(fs.mkdtempSync(path.join(path.resolve(web_dir), 'stopped-')), 'rows.csv');
  const child = spawn(native_survey, [...args, '--csv', csv], {env: {...process.env, LC_ALL: 'C'}});
  let out = '', err = '';
  child.stdout.setEncoding('utf8').on('data', (d) => { out += d; });
  child.stderr.setEncoding('utf8').on('data', (d) => { err += d; });
  const ended = new Promise((resolve) => child.on('close', (code, signal) => resolve(code ?? 128 + os.constants.signals[signal])));
  const rows = () => fs.existsSync(csv) ? fs.readFileSync(csv, 'utf8').split('\n').length - 2 : 0;
  while (child.exitCode === null && rows() < 65536) await new Promise((resolve) => setTimeout(resolve, 5));
  child.kill('SIGTERM');
  const status = await ended;
  fs.rmSync(path.dirname(csv), {recursive: true, force: true});
  return {out, err, status};
}

const {server, url} = await serve(path.resolve(web_dir));
const browser = await launch();
try {
  const page = await open(browser, `${url}index.html`);
  await page.click('[data-language=en]');
  const set_command = (text) => page.$eval('#command', (e, t) => {
    e.value = t;
    e.dispatchEvent(new Event('input'));
  }, text);
  const survey = () => page.evaluate(() => ({
    count: document.getElementById('survey-count').textContent,
    refused: document.getElementById('survey-refused').textContent,
    find_refused: document.getElementById('find-refused').textContent,
    start_disabled: document.getElementById('survey-start').disabled,
    charts: document.querySelectorAll('#charts svg').length,
    marks: [...document.querySelectorAll('#charts .mark-label')].map((e) => e.textContent),
    summary: document.getElementById('survey-summary').textContent,
    csv: !!document.getElementById('survey-csv'),
  }));
  const survey_to_end = async () => {
    await page.$eval('#survey', (e) => { delete e.dataset.done; });
    await page.click('#survey-start');
    await page.waitForSelector('#survey[data-done]', {timeout: 300000});
  };

  await page.click('#tab-survey');
  check(/^Survey every evening/.test(await page.$eval('#survey-start', (e) => e.textContent)),
        'the survey button says that it surveys');

  // Limits that zetpa-survey refuses: its words, from the module, and no survey. Each row:
  // zetpa's command line, and the same limits in zetpa-survey's terms.
  for (const [command, options] of [
    ['-s1 -w0 -n100', ['--jackpots', '0', '--spins', '100']],
    ['-s1 -n0', ['--spins', '0']],
    ['-s1 -n-5', ['--spins', '-5']],
    ['-s1 -w-3 -n0', ['--spins', '0']],
  ]) {
    await set_command(command);
    const shown = await survey();
    const native = spawnSync(native_survey, options, {encoding: 'utf8'});
    const words = /^zetpa-survey: (.*) \(see zetpa-survey --help\)\n$/.exec(native.stderr);
    const expected = words && `zetpa-survey refuses this: ${words[1]}`;
    check(native.status === 2 && shown.refused === expected && shown.find_refused === expected && shown.start_disabled,
          `${command}: the survey and the search are refused in zetpa-survey's words (${shown.refused})`);
  }

  // ... and in Japanese, zetpa-survey's Japanese words, at once (the last limits, -n0).
  await page.click('[data-language=ja]');
  const ja_refused = (await survey()).refused;
  await page.click('[data-language=en]');
  const ja_native = spawnSync(native_survey, ['--spins', '0'], {encoding: 'utf8', env: {...process.env, LANG: 'ja_JP.UTF-8'}});
  const ja_words = /^zetpa-survey: (.*) \(zetpa-survey --help を参照\)\n$/.exec(ja_native.stderr);
  check(ja_words && ja_refused === `zetpa-survey はこれを受け付けません: ${ja_words[1]}`,
        `in Japanese the refusal is zetpa-survey's Japanese (${ja_refused})`);

  // A survey, then the same limits with another seed (kept), then other limits (cleared).
  await set_command('-s1 -n2000');
  await survey_to_end();
  let shown = await survey();
  check(shown.count === '65536 / 65536 evenings' && shown.charts === 2 && shown.csv,
        `a survey at -n2000 shows its count, its charts and its CSV (${shown.count})`);
  await page.click('[data-language=ja]');
  const ja = (await survey()).count;
  await page.click('[data-language=en]');
  check(ja === '65536 / 65536 晩', `the count is in the page's language at once (${ja})`);
  await set_command('-s5 -n2000');
  check((await survey()).charts === 2, 'another seed at the same limits keeps the survey');
  for (const command of ['-s1 -n0', '-s1 -n3000']) {
    await set_command('-s1 -n2000');
    await survey_to_end();
    await set_command(command);
    shown = await survey();
    check(shown.charts === 0 && shown.summary === '' && !shown.csv && shown.count === '',
          `${command}: the survey at -n2000 is cleared, not shown under other limits`);
  }

  // Where the theory leaves a figure out, the notes say which and why, as zetpa-survey's
  // legend says it (its line unwrapped).
  await set_command('-s1 -w30 -n5000');
  await survey_to_end();
  const note = await page.$$eval('#summary-body .summary-notes li', (items) =>
    items.map((e) => e.textContent).find((t) => t.startsWith('-: ')) || '');
  const native_legend = spawnSync(native_survey, ['--spins', '5000', '--jackpots', '30', '--rank', '1'],
                                  {encoding: 'utf8', env: {...process.env, LC_ALL: 'C'}}).stdout.split('\n');
  const at = native_legend.lastIndexOf(native_legend.filter((l) => l.startsWith('-: not worked out')).pop());
  let native_note = native_legend[at];
  for (let i = at + 1; native_legend[i] && native_legend[i].startsWith('  '); ++i) native_note += ' ' + native_legend[i].trim();
  check(note !== '' && note === native_note && note.includes('(too costly here'),
        `the notes say which figures have no theory and why, as zetpa-survey does (${note})`);

  // A survey stopped early: the count it shows never goes back, and both charts mark the
  // ranked seed's run, which the survey did not get to.
  await set_command('-s60000');
  await page.$eval('#survey', (e) => { delete e.dataset.done; });
  await page.click('#survey-start');
  const counts = [];
  for (;;) {
    const text = await page.$eval('#survey-count', (e) => e.textContent);
    counts.push(Number(/^(\d+) \//.exec(text) ? /^(\d+) \//.exec(text)[1] : 0));
    if (counts[counts.length - 1] >= 1024) break;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  await page.click('#survey-stop');
  await page.waitForSelector('#survey[data-done]', {timeout: 60000});
  shown = await survey();
  const done = Number(await page.$eval('#survey', (e) => e.dataset.done));
  const final = Number(/^(\d+) \//.exec(shown.count)[1]);
  const never_back = counts.every((c, i) => i === 0 || c >= counts[i - 1]) && final >= Math.max(...counts);
  check(never_back && final === done && done < 60000,
        `a stopped survey's count never goes back (${counts.slice(-3).join(', ')}, then ${final})`);
  check(shown.marks.length === 2 && shown.marks.every((m) => m.startsWith('-s60000: ')),
        `its charts mark seed 60000, which it did not get to (${shown.marks.join('; ')})`);
  await page.screenshot({path: path.join(shots, 'survey-stopped.png'), fullPage: true});

  // Stop before the theory is back. At -w40 -n20000 the rows take well under a second and
  // the theory's longest dry spell seconds: Stop once every row is in ends the survey at
  // once, its summary without the theory and the page saying why, as zetpa-survey's when
  // a signal stops it then. On the shared path, Stop at once still ends the survey, and
  // one after it runs to its end.
  await set_command('-s1 -w40 -n20000');
  await page.$eval('#survey', (e) => { delete e.dataset.done; });
  await page.click('#survey-start');
  await page.waitForFunction(() => /^65536 \//.test(document.getElementById('survey-count').textContent),
                             {timeout: 60000});
  const theory_out = await page.$eval('#survey', (e) => e.dataset.done === undefined);
  await page.click('#survey-stop');
  await page.waitForSelector('#survey[data-done]', {timeout: 60000});
  const cut = await native_stopped_after_rows(['--jackpots', '40', '--spins', '20000', '--rank', '1']);
  const cut_note = await page.$eval('#survey-note', (e) => e.textContent);
  check(theory_out && cut.status === 143 && !cut.out.includes('\n  truly random') &&
        (await survey()).summary === cut.out && cut.err === `zetpa-survey: ${cut_note}\n`,
        `Stop with every row in and the theory under way: the summary and the note are zetpa-survey's on a signal then (${cut_note}; ${cut.err.trim()})`);
  await set_command('-s1 -n167535445');
  await page.$eval('#survey', (e) => { delete e.dataset.done; });
  await page.evaluate(() => {
    document.getElementById('survey-start').click();
    document.getElementById('survey-stop').click();
  });
  await page.waitForSelector('#survey[data-done]', {timeout: 60000});
  const stopped_at_once = Number(await page.$eval('#survey', (e) => e.dataset.done));
  await set_command('-s1 -n2000');
  await survey_to_end();
  check(stopped_at_once === 0 && (await survey()).summary ===
        spawnSync(native_survey, ['--spins', '2000', '--rank', '1'], {encoding: 'utf8', env: {...process.env, LC_ALL: 'C'}}).stdout,
        'a survey on the shared path stopped at once ends, and the next one is zetpa-survey\'s');

  // The search: how many seeds it found, as zetpa-survey finds them, and one of them
  // ranked by the survey of every evening at the same limits.
  await set_command('-s1 -n2000');
  await page.click('#tab-find');
  await page.$eval('#find-spells', (e) => { e.value = '175'; });
  await page.click('#find-start');
  await page.waitForSelector('#find-results[data-done]', {timeout: 120000});
  const found = await page.evaluate(() => ({
    count: document.querySelector('#find-results .found-count').textContent,
    seeds: [...document.querySelectorAll('#find-results a[data-seed]')].map((a) => Number(a.dataset.seed)),
    ranks: document.querySelectorAll('#find-results button[data-rank]').length,
  }));
  const native = spawnSync(native_survey, ['--spins', '2000', '--find', '175'], {encoding: 'utf8'});
  const native_seeds = [...native.stdout.matchAll(/^seed (\d+):/gm)].map((m) => Number(m[1]));
  check(found.count === native.stdout.split('\n').filter((l) => l !== '' && !l.startsWith('seed ')).join('\n') && found.seeds.join() === native_seeds.join() &&
        found.ranks === found.seeds.length && native_seeds.length > 1,
        `the search says how many seeds it found in zetpa-survey's words (${found.count.split('\n')[0]}), ` +
        'each with a way to rank it');
  await page.screenshot({path: path.join(shots, 'find-count.png')});
  const seed = found.seeds[found.seeds.length - 1];
  await page.$eval('#survey', (e) => { delete e.dataset.done; });
  await page.click(`#find-results li:last-child button[data-rank]`);
  await page.waitForSelector('#survey[data-done]', {timeout: 300000});
  const ranked = await page.evaluate(() => ({
    tab: document.getElementById('survey').hidden, command: document.getElementById('command').value,
    summary: document.getElementById('survey-summary').textContent}));
  const rank_native = spawnSync(native_survey, ['--spins', '2000', '--rank', String(seed)], {encoding: 'utf8'});
  check(!ranked.tab && ranked.command === `-s${seed} -n2000` && ranked.summary === rank_native.stdout,
        `ranking seed ${seed} surveys every evening and ranks it as zetpa-survey --rank does`);

  // The saves of the last run, while the command line is edited.
  await page.click('#tab-run');
  await set_command('-s1 -w3');
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  await page.click('#run-button');
  await run_status(page);
  const saves = () => page.evaluate(() => ({stale: document.getElementById('saves').dataset.stale,
                                             heading: document.querySelector('#saves .save-heading').textContent}));
  const fresh = await saves();
  await set_command('-s2 -w3');
  const edited = await saves();
  await set_command('-s1 -w3');
  const back = await saves();
  check(fresh.stale === undefined && edited.stale === '-s1 -w3' && edited.heading.includes('zetpa -s1 -w3') &&
        back.stale === undefined,
        `the saves say they are the last run's once the command line is another (${edited.heading})`);

  // At a phone's width: the refused limits, and the search's list.
  await page.setViewport({width: 390, height: 844});
  await page.click('[data-language=ja]');
  await set_command('-s1 -w0 -n100');
  await page.click('#tab-survey');
  await page.screenshot({path: path.join(shots, 'survey-refused-phone.png')});
  await set_command('-s1 -n2000');
  await page.click('#tab-find');
  await page.click('#find-start');
  await page.waitForSelector('#find-results[data-done]', {timeout: 120000});
  await page.screenshot({path: path.join(shots, 'find-phone.png'), fullPage: true});
  check(!await page.evaluate(() => document.documentElement.scrollWidth > window.innerWidth + 1),
        'at 390 px the search and the survey are no wider than the screen');
  await page.close();
} finally {
  await browser.close();
  server.close();
}
