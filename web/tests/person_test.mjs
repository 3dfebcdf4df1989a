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
  await page.waitForSelector('#evening:not([data-state=running])');
  const not_run = await page.evaluate(() => [document.getElementById('evening-state').textContent,
    [...document.querySelectorAll('#evening figure')].every((f) => f.hidden)]);
  check(not_run[0] === 'ended before the run: 1' && not_run[1],
        `... and the picture says in words that no evening was played (${not_run[0]})`);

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

  // The evening as a picture beside the console, at a desk's width: the bars come as the run
  // goes and are the console's dry spells in the console's colours, the same in the brief
  // layout; the end is told in words against a truly random machine; the chains come at
  // the end; every chart has its text alternative, in both languages.
  await page.setViewport({width: 1280, height: 900});
  await set_command(page, '-s3 -n0');
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  await page.click('#run-button');
  const latest_bar = () => page.evaluate(() => {
    const bars = document.querySelectorAll('#evening-bars rect.bar');
    return bars.length ? Number(/\d+/.exec(bars[bars.length - 1].textContent)[0]) : 0;
  });
  await page.waitForFunction(() => document.querySelectorAll('#evening-bars rect.bar').length >= 10,
                             {timeout: 60000});
  const first_look = await latest_bar();
  await page.waitForFunction((n) => {
    const bars = document.querySelectorAll('#evening-bars rect.bar');
    return Number(/\d+/.exec(bars[bars.length - 1].textContent)[0]) > n;
  }, {timeout: 60000}, first_look);
  const second_look = await latest_bar();
  const running_words = await page.$eval('#evening-state', (e) => e.textContent);
  check(await page.$eval('#console', (e) => e.dataset.status === undefined) && second_look > first_look &&
        running_words === 'running',
        `the bars come as the run goes (jackpot ${first_look}, then ${second_look}), "${running_words}"`);
  await page.click('#stop-button');
  await run_status(page);
  await page.waitForFunction(() => document.getElementById('evening-state').textContent.includes('luckier'),
                             {timeout: 120000});
  const stopped_words = await page.$eval('#evening-state', (e) => e.textContent);
  check(/^stopped: 130: \d+ jackpots in \d+ spins, /.test(stopped_words),
        `a stopped evening says so in words (${stopped_words})`);

  // The list layout's bars are the dry spells native zetpa prints, with its colours' classes;
  // the brief layout, which prints a line in 1000 jackpots, draws the same bars.
  // The band worked out at all its counts, for a screenshot.
  const band_drawn = () => page.waitForFunction(() => {
    const [known, counts] = document.getElementById('evening').dataset.band.split('/');
    return known === counts;
  }, {timeout: 120000});
  // The picture drawn for the run that has just ended.
  const picture_drawn = () => page.waitForSelector('#evening:not([data-state=running])', {timeout: 60000});
  const numbers_table = (page, n) => page.$$eval(`#evening-numbers-body table:nth-of-type(${n}) tbody tr`,
      (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  const kinds = {'32;4': 'kakuhen jackpot', '33;4': 'plain jackpot in kakuhen', '37': 'normal mode'};
  const spells = [...native_run(['-s1', '-n1000000']).stdout.toString('latin1')
      .matchAll(/\x1b\[([0-9;]+)m *(\d+)/g)].map((m) => [m[2], kinds[m[1]]]);
  await set_command(page, '-s1 -n1000000');
  await click_run_and_wait(page);
  await picture_drawn();
  const listed = await numbers_table(page, 1);
  const drawn = await page.$$eval('#evening-bars rect.bar', (bars) => bars.length);
  const expected_bars = spells.map(([dry, kind], i) => [String(i + 1), dry, kind]).slice(-listed.length);
  check(listed.length === drawn && drawn >= 30 && JSON.stringify(listed) === JSON.stringify(expected_bars),
        `the ${drawn} bars are the latest dry spells and classes that native zetpa prints, up to jackpot ${spells.length}`);
  const colours = await page.evaluate(() => {
    const look = (selector, property) => {
      const e = document.querySelector(selector);
      return e ? getComputedStyle(e)[property] : null;
    };
    return [['kakuhen', 'fg2'], ['plain_in_kakuhen', 'fg3'], ['normal', 'fg7']].map(([kind, console]) =>
      [look(`#evening-bars rect.bar.${kind}`, 'fill'), look(`#evening .swatch.${kind}`, 'backgroundColor'),
       look(`#console .${console}`, 'color')]);
  });
  check(colours.every(([bar, key, console]) => bar !== null && bar === key && key === console),
        `each kind of bar has the console's colour and a key in the legend (${JSON.stringify(colours)})`);
  await set_command(page, '-s1 -n1000000 -b');
  await click_run_and_wait(page);
  await picture_drawn();
  const brief = await numbers_table(page, 1);
  check(JSON.stringify(brief) === JSON.stringify(listed), "the brief layout's picture has the same bars");
  // ... and so does a brief run stopped on its way: its last bars are those of the run that
  // ends at its last jackpot.
  await set_command(page, '-s3 -n0 -b');
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  await page.click('#run-button');
  await page.waitForFunction(() => document.querySelectorAll('#console .line').length > 20, {timeout: 60000});
  await page.click('#stop-button');
  await run_status(page);
  await picture_drawn();
  const stopped_bars = await numbers_table(page, 1);
  const last_jackpot = stopped_bars.length ? Number(stopped_bars[stopped_bars.length - 1][0]) : 0;
  const up_to = [...native_run(['-s3', '-w' + last_jackpot]).stdout.toString('latin1')
      .matchAll(/\x1b\[([0-9;]+)m *(\d+)/g)].map((m, i) => [String(i + 1), m[2], kinds[m[1]]]);
  check(last_jackpot > 20000 && JSON.stringify(stopped_bars) === JSON.stringify(up_to.slice(-stopped_bars.length)),
        `a stopped brief run's bars are those of zetpa -s3 -w${last_jackpot}`);

  // Long evenings: the line runs from the start to the end in points spread over the whole
  // run, however many of its jackpots the list keeps or the brief layout's report is called
  // on; the end in words at a long limit.
  for (const command of ['-s1 -n2000000 -p', '-s1 -n400000000 -b -p']) {
    await set_command(page, command);
    await click_run_and_wait(page);
    await picture_drawn();
    await band_drawn();
    const line = await page.evaluate(() => {
      const xs = document.querySelector('#evening-line polyline').getAttribute('points').split(' ')
          .map((p) => Number(p.split(',')[0]));
      let widest = 0;
      for (let i = 1; i < xs.length; ++i) widest = Math.max(widest, xs[i] - xs[i - 1]);
      return {points: xs.length, widest: widest / (xs[xs.length - 1] - xs[0]),
              words: document.getElementById('evening-state').textContent};
    });
    const spins = /-n(\d+)/.exec(command)[1];
    check(line.points > 300 && line.widest < 0.02 && new RegExp(
          `^ended at the limit: \\d+ jackpots in ${spins} spins, \\d+ (above|below) the median, luckier than \\d+%`)
          .test(line.words),
          `${command}: the line's ${line.points} points spread over the whole run (the widest gap ` +
          `${(100 * line.widest).toFixed(1)}% of it), the end in words (${line.words})`);
  }

  // The default evening of seed 1 in words, in both languages; its chains as the final
  // statistics count them; a text alternative for every chart.
  await set_command(page, '-s1 -t');
  await click_run_and_wait(page);
  await page.waitForFunction(() => document.getElementById('evening-state').textContent.includes('luckier'),
                             {timeout: 120000});
  const end_words = await page.$eval('#evening-state', (e) => e.textContent);
  check(end_words === 'ended at the limit: 503 jackpots in 100000 spins, 16 above the median, ' +
        'luckier than 67% on a truly random machine', `the end in words (${end_words})`);
  const chains = [...shown(native_run(['-s1', '-t']).stdout).matchAll(/\[(\d+)\]: *(\d+)/g)]
      .map((m) => [String(Number(m[1])), m[2]]);
  const chain_rows = await numbers_table(page, 3);
  check(chains.length > 5 && JSON.stringify(chain_rows) === JSON.stringify(chains) &&
        await page.$$eval('#evening-chains rect.bar', (bars) => bars.length) === chains.length,
        `the chains by length are the final statistics' (${chains.length} lengths)`);
  const alternative = await page.evaluate(() => ({
    charts: [...document.querySelectorAll('#evening svg')].map((svg) =>
      svg.getAttribute('role') === 'img' && svg.getAttribute('aria-label') !== '' &&
      document.getElementById(svg.getAttribute('aria-describedby')) !== null),
    tables: document.querySelectorAll('#evening-numbers-body table').length,
    legend: document.querySelector('#evening [data-label=evening_band_note]').textContent,
  }));
  check(alternative.charts.length === 3 && alternative.charts.every((ok) => ok) && alternative.tables === 3 &&
        alternative.legend.includes('on its own'),
        'every chart is an image with a label and the numbers as tables, the band told in the legend');
  await band_drawn();
  await page.click('#evening-numbers summary');
  await (await page.$('#evening')).screenshot({path: path.join(shots, 'evening.png')});
  await page.click('#evening-numbers summary');
  await page.click('[data-language=ja]');
  const ja_words = await page.$eval('#evening-state', (e) => e.textContent);
  check(ja_words === '制限で終了: 100000 回転で大当り 503 回、中央値より 16 回多い、完全にランダムな機械では67%の晩より幸運',
        `... and in Japanese (${ja_words})`);
  await page.screenshot({path: path.join(shots, 'run-wide.png')});
  await page.click('[data-language=en]');
  await page.setViewport({width: 1100, height: 900});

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
        `the survey makes every seed and marks this evening on both charts (${JSON.stringify({...survey, summary: undefined})})`);
  check(survey.summary.includes('1234'), "the summary ranks this evening's seed");
  check(survey.curves === 2, 'both charts have the curve of a truly random machine');

  // The answer as a person reads it: the verdict first, a line per figure, in words; the
  // summary as tables whose percentile ranks are the program's (below, and half of equal,
  // over every evening), each drawn where its marker stands; the charts' words clear of
  // their bars and inside them, a legend that names both lines and the seed's rank.
  const answer = await page.evaluate(() => {
    const rows = (selector) => [...document.querySelectorAll(selector)];
    const plot_top = (svg) => Math.min(...[...svg.querySelectorAll('rect.bar')].map((r) => r.getBBox().y));
    return {
      heading: document.getElementById('verdict-heading').textContent,
      verdict_first: document.getElementById('verdict').compareDocumentPosition(
          document.getElementById('charts')) === Node.DOCUMENT_POSITION_FOLLOWING,
      lines: rows('.verdict-table tbody tr').map((tr) => [...tr.cells].map((c) => c.lastChild.textContent)),
      ranks: rows('.rank-table tbody tr').filter((tr) => tr.cells.length > 2).map((tr) => ({
        counts: [1, 2, 3, 4].map((i) => Number(tr.cells[i].lastChild.textContent)),
        shown: tr.cells[5].querySelector('.rank-text').textContent,
        marker: tr.cells[5].querySelector('.rank-marker').style.left,
      })),
      notes: document.querySelector('.summary-notes').textContent,
      charts: rows('#charts figure').map((fig) => {
        const svg = fig.querySelector('svg');
        const box = svg.viewBox.baseVal;
        const label = svg.querySelector('.mark-label').getBBox();
        return {
          clear: label.y + label.height <= plot_top(svg),
          inside: [...svg.querySelectorAll('text')].every((t) => {
            const b = t.getBBox();
            return b.x >= 0 && b.y >= 0 && b.x + b.width <= box.width + 0.5 && b.y + b.height <= box.height + 0.5;
          }),
          keys: rows.call(null, '#charts figure').length && [...fig.querySelectorAll('.legend .key')].map((k) => k.textContent),
          label: label.width > 0 ? svg.querySelector('.mark-label').textContent : '',
        };
      }),
    };
  });
  check(answer.verdict_first && answer.heading === "How unusual was seed 1234's evening of 2000 spins?" &&
        answer.lines.length === 6 && answer.lines.every(([, value, runs, random]) =>
          value !== '' && /^(luckier than \d+%|lucky|unlucky)/.test(runs) && random !== ''),
        `the verdict comes first, a line per figure in words (${answer.lines.map((l) => l.join(' ')).join('; ')})`);
  check(answer.ranks.length === 8 && answer.ranks.every(({counts: [value, below, equal, above], shown, marker}) => {
    const percent = 100 * (below + equal / 2) / (below + equal + above);
    // Over the evenings that have the figure: an average needs a jackpot, or a chain.
    const evenings = below + equal + above;
    return evenings > 0 && evenings <= 65536 && shown === `${percent.toFixed(1)}%` &&
           Math.abs(parseFloat(marker) - percent) < 0.01;
  }) && answer.notes.includes('percentile rank: the share of the evenings below the value, those equal to it counted half'),
        "each figure's percentile rank is the program's, drawn where its marker stands");
  check(answer.charts.length === 2 && answer.charts.every((c) => c.clear && c.inside && c.keys.length === 3 &&
        c.keys[1].startsWith("seed 1234's evening: ") && c.keys[1].includes('percentile rank') &&
        c.label.startsWith('-s1234: ')),
        `the charts' words are clear of the bars and inside the charts, the legend names both lines (${JSON.stringify(answer.charts)})`);
  await page.screenshot({path: path.join(shots, 'survey.png'), fullPage: true});
  await page.setViewport({width: 1280, height: 900});
  await page.screenshot({path: path.join(shots, 'survey-wide.png'), fullPage: true});
  await page.setViewport({width: 1100, height: 900});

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
  const phone_picture = await page.evaluate(() => {
    const box = document.getElementById('evening').getBoundingClientRect();
    return {bars: document.querySelectorAll('#evening-bars rect.bar').length, left: box.left,
            right: box.right, width: window.innerWidth};
  });
  check(phone_picture.bars >= 30 && phone_picture.left >= 0 && phone_picture.right <= phone_picture.width,
        `on a phone the picture fits the screen with its bars (${JSON.stringify(phone_picture)})`);
  await band_drawn();
  await page.screenshot({path: path.join(shots, 'run-phone.png'), fullPage: true});
  await (await page.$('#evening')).screenshot({path: path.join(shots, 'evening-phone.png')});

  // The answer on a phone: the verdict's lines within the screen, nothing of the page wider
  // than it, in Japanese as in English.
  await set_command(page, '-s1234 -n2000');
  await page.click('#tab-survey');
  await page.click('#survey-start');
  await page.waitForSelector('#survey[data-done]', {timeout: 300000});
  await page.$eval('#verdict', (e) => e.scrollIntoView());
  const phone_answer = await page.evaluate(() => ({
    wider: [...document.querySelectorAll('#survey *')].filter((e) => e.getBoundingClientRect().right > innerWidth + 1)
        .map((e) => e.tagName + '.' + e.className),
    page_wider: document.documentElement.scrollWidth > innerWidth + 1,
    lines: [...document.querySelectorAll('.verdict-table tbody tr')].map((tr) => tr.textContent),
  }));
  check(!phone_answer.page_wider && phone_answer.wider.length === 0 && phone_answer.lines.length === 6 &&
        phone_answer.lines[0].startsWith('大当り回数'),
        `on a phone the verdict and the summary fit the screen (${phone_answer.wider.slice(0, 5).join(' ')})`);
  await page.screenshot({path: path.join(shots, 'verdict-phone.png')});
} finally {
  await browser.close();
  server.close();
}
