// Times of the page in headless Chromium beside the native programs of the same commit:
// a 2147483647-spin brief run (against native zetpa, which takes its fastest scan path,
// AVX2 here) on each module, and the whole default survey (against zetpa-survey with as
// many threads as the page has workers). Prints the median of each and the ratios.
//   node web/bench/page_bench.mjs WEB_DIR NATIVE_BUILD_DIR [REPEATS]
import path from 'node:path';
import {spawnSync} from 'node:child_process';
import {serve, launch, open, run_status} from '../tests/browser.mjs';

const [web_dir, native_dir, repeats_text] = process.argv.slice(2);
const repeats = Number(repeats_text || 3);
const long_run = ['-s1', '-b', '-n2147483647'];

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

function native_seconds(program, args) {
  const start = process.hrtime.bigint();
  const run = spawnSync(path.join(native_dir, program), args, {stdio: ['ignore', 'ignore', 'ignore']});
  if (run.status !== 0) throw new Error(`${program} ${args.join(' ')}: status ${run.status}`);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function page_run_seconds(page, args) {
  await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
  const start = process.hrtime.bigint();
  await page.evaluate((f) => { location.hash = f; }, '#' + encodeURIComponent(args.join(' ')));
  const status = await run_status(page, 3600000);
  if (status !== 0) throw new Error(`page run ${args.join(' ')}: status ${status}`);
  return Number(process.hrtime.bigint() - start) / 1e9;
}

async function page_survey_seconds(page) {
  await page.$eval('#command', (e) => { e.value = '-s1'; e.dispatchEvent(new Event('input')); });
  await page.click('#tab-survey');
  const start = process.hrtime.bigint();
  await page.click('#survey-start');
  await page.waitForSelector('#survey[data-done]', {timeout: 3600000});
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  await page.click('#tab-run');
  return seconds;
}

const {server, url} = await serve(path.resolve(web_dir));
const browser = await launch();
try {
  const times = {};
  const note = (name, t) => (times[name] ||= []).push(t);
  let workers = 0;
  for (let i = 0; i < repeats; ++i) {
    note('native zetpa ' + long_run.join(' '), native_seconds('zetpa', long_run));
    for (const module of ['zetpa-simd', 'zetpa']) {
      const page = await open(browser, `${url}index.html?module=${module}`);
      workers = await page.evaluate(() => Math.max(1, Math.min(navigator.hardwareConcurrency || 4, 32)));
      note(`page ${module}: ${long_run.join(' ')}`, await page_run_seconds(page, long_run));
      note(`page ${module}: survey of every seed, -n100000`, await page_survey_seconds(page));
      await page.close();
    }
    note(`native zetpa-survey --threads ${workers}`, native_seconds('zetpa-survey', ['--threads', String(workers)]));
  }
  const m = {};
  for (const [name, list] of Object.entries(times)) {
    m[name] = median(list);
    console.log(`${m[name].toFixed(2).padStart(8)} s  ${name}  (median of ${list.length}: ${list.map((t) => t.toFixed(2)).join(' ')})`);
  }
  const native_run = m['native zetpa ' + long_run.join(' ')];
  const native_survey = m[`native zetpa-survey --threads ${workers}`];
  for (const module of ['zetpa-simd', 'zetpa']) {
    console.log(`ratio ${module} run / native run: ${(m[`page ${module}: ${long_run.join(' ')}`] / native_run).toFixed(2)}`);
    console.log(`ratio ${module} survey / native survey: ${(m[`page ${module}: survey of every seed, -n100000`] / native_survey).toFixed(2)}`);
  }
} finally {
  await browser.close();
  server.close();
}
