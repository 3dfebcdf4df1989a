// Times of the page in headless Chromium beside the native programs of the same commit,
// each case a pair taken in turn (native, then the page) as often as asked:
//   - a 2147483647-spin brief run, -p -s1 -n2147483647 -b, from the link to its status,
//     against native zetpa, which takes the widest scan path this processor has: as this
//     script hears of the status, and on the page's own clock, when the status is set;
//   - the survey at its default limits, and at 167535445 spins (where zetpa-survey and
//     the page walk the shared path), from Start to the summary and charts, against
//     zetpa-survey --rank 1 with as many threads as the page has workers.
// Prints the machine, its load before and after, the median of each and the ratios.
//   node web/bench/page_bench.mjs WEB_DIR NATIVE_BUILD_DIR [REPEATS] [MODULE,...]
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {spawnSync} from 'node:child_process';
import {serve, launch, open, run_status} from '../tests/browser.mjs';

const [web_dir, native_dir, repeats_text, modules_text] = process.argv.slice(2);
const repeats = Number(repeats_text || 5);
const modules = (modules_text || 'zetpa-simd,zetpa').split(',');
const long_run = ['-p', '-s1', '-n2147483647', '-b'];
const surveys = [['default limits', []], ['167535445 spins', ['-n167535445']]];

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

// The run from the link to its status, in seconds: `heard`, as this script hears of the
// status, and `set`, on the page's clock, from the link to the status being set. Hearing
// takes several round trips to the page's main thread (puppeteer's wait for the selector,
// then the status read), each waiting for the page's drawing of the run's end, which
// follows the status; so `heard` is later by some 50 to 100 ms, which a person at the page
// does not wait.
async function page_run_seconds(page, args) {
  const start = process.hrtime.bigint();
  await page.evaluate((f) => {
    const element = document.querySelector('#console');
    const link = performance.now();
    window.bench_status_set = null;
    new MutationObserver((_, observer) => {
      if (element.dataset.status === undefined) return;
      window.bench_status_set = (performance.now() - link) / 1000;
      observer.disconnect();
    }).observe(element, {attributes: true, attributeFilter: ['data-status']});
    location.hash = f;
  }, '#' + encodeURIComponent(args.join(' ')));
  const status = await run_status(page, 3600000);
  if (status !== 0) throw new Error(`page run ${args.join(' ')}: status ${status}`);
  const heard = Number(process.hrtime.bigint() - start) / 1e9;
  return {heard, set: await page.evaluate(() => window.bench_status_set)};
}

async function page_survey_seconds(page, limits) {
  await page.$eval('#command', (e, text) => {
    e.value = text;
    e.dispatchEvent(new Event('input'));
  }, ['-s1', ...limits].join(' '));
  await page.click('#tab-survey');
  const start = process.hrtime.bigint();
  await page.click('#survey-start');
  await page.waitForSelector('#survey[data-done]', {timeout: 3600000});
  return Number(process.hrtime.bigint() - start) / 1e9;
}

function machine() {
  const cpu = fs.readFileSync('/proc/cpuinfo', 'utf8');
  const model = (cpu.match(/^model name\s*:\s*(.*)$/m) || [])[1] || os.cpus()[0].model;
  const flags = (cpu.match(/^flags\s*:\s*(.*)$/m) || [])[1] || '';
  const widest = / avx512bw /.test(` ${flags} `) ? 'AVX-512' : / avx2 /.test(` ${flags} `) ? 'AVX2' : 'neither AVX2 nor AVX-512';
  return `${model}, ${os.cpus().length} cores, ${widest}`;
}

const load = () => os.loadavg().map((l) => l.toFixed(1)).join(' ');

const {server, url} = await serve(path.resolve(web_dir));
const browser = await launch();
try {
  console.log(`machine: ${machine()}; ${await browser.version()}`);
  console.log(`load average before: ${load()}`);
  const times = {};
  const note = (name, t) => (times[name] ||= []).push(t);
  const page_of = async (module) => open(browser, `${url}index.html?module=${module}`);
  const probe = await page_of(modules[0]);
  const workers = await probe.evaluate(() => Math.max(1, Math.min(navigator.hardwareConcurrency || 4, 32)));
  await probe.close();
  const survey_native = (limits) => [
    ...(limits.length ? ['--spins', limits[0].slice(2)] : []), '--rank', '1', '--threads', String(workers)];
  for (let i = 0; i < repeats; ++i) {
    for (const module of modules) {
      note(`native zetpa ${long_run.join(' ')}`, native_seconds('zetpa', long_run));
      const page = await page_of(module);
      const {heard, set} = await page_run_seconds(page, long_run);
      note(`page ${module}: ${long_run.join(' ')}`, heard);
      note(`page ${module}: ${long_run.join(' ')}, status set`, set);
      await page.close();
    }
    for (const [name, limits] of surveys) {
      for (const module of modules) {
        note(`native zetpa-survey ${survey_native(limits).join(' ')}`, native_seconds('zetpa-survey', survey_native(limits)));
        const page = await page_of(module);
        note(`page ${module}: survey at ${name}`, await page_survey_seconds(page, limits));
        await page.close();
      }
    }
  }
  console.log(`load average after: ${load()}`);
  const m = {};
  for (const [name, list] of Object.entries(times)) {
    m[name] = median(list);
    console.log(`${m[name].toFixed(3).padStart(8)} s  ${name}  (median of ${list.length}: ${list.map((t) => t.toFixed(3)).join(' ')})`);
  }
  for (const module of modules) {
    const run = m[`page ${module}: ${long_run.join(' ')}`] / m[`native zetpa ${long_run.join(' ')}`];
    console.log(`ratio ${module} / native, run ${long_run.join(' ')}: ${run.toFixed(2)}`);
    const set = m[`page ${module}: ${long_run.join(' ')}, status set`] / m[`native zetpa ${long_run.join(' ')}`];
    console.log(`ratio ${module} / native, run ${long_run.join(' ')}, status set: ${set.toFixed(2)}`);
    for (const [name, limits] of surveys) {
      const r = m[`page ${module}: survey at ${name}`] / m[`native zetpa-survey ${survey_native(limits).join(' ')}`];
      console.log(`ratio ${module} / native, survey at ${name}: ${r.toFixed(2)}`);
    }
  }
} finally {
  await browser.close();
  server.close();
}
