// A run of zetpa on the page that no limit ends, in each layout: the memory of Chromium's
// renderer (the page, its workers and their modules) as the run goes on, how long Stop
// takes to end it, and how far the final statistics are past what the console showed when
// Stop was pressed. Prints a line per layout; with COMMAND, runs that command line alone.
//   node web/bench/output_bench.mjs WEB_DIR [SECONDS_PER_RUN] [LONG_RUN_SECONDS] [COMMAND]
import fs from 'node:fs';
import path from 'node:path';
import {serve, launch, open} from '../tests/browser.mjs';

const [web_dir, seconds_text, long_text, only] = process.argv.slice(2);
const seconds = Number(seconds_text || 10);
const long_seconds = Number(long_text || 0);

// Each layout, and a rule that reads the spins made so far from the console's text, when
// the layout shows them: the third column of -m -i, a table row's spins, a brief line's.
const last_number = (re) => (text) => {
  const all = [...text.matchAll(re)];
  return all.length ? Number(all[all.length - 1][1]) : null;
};
const layouts = [
  ['-s1 -n0 -p', null],
  ['-s1 -n0 -m -i -t', last_number(/^ +\d+ +\d+ +(\d+) +[\d.]+$/gm)],
  ['-s1 -n0 -l -t', last_number(/: +\d+ +(\d+) +[\d.]+$/gm)],
  ['-s1 -n0 -b -t', last_number(/\/ +(\d+) = 1 \//gm)],
  ['-s1 -n0 -p -t out.txt', last_number(/試行 *(\d+)回/gm)],
  ['-s1 -n0 -m -i -T', last_number(/^ +\d+ +\d+ +(\d+) +[\d.]+$/gm)],
];

// The resident memory of the browser's renderers, in MiB, from /proc.
function renderer_mib(browser_pid) {
  const parent = new Map();
  const renderers = [];
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
      parent.set(pid, /PPid:\s+(\d+)/.exec(status)[1]);
      const cmdline = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (cmdline.includes('--type=renderer')) renderers.push([pid, Number(/VmRSS:\s+(\d+)/.exec(status)[1])]);
    } catch (e) {
      // a process that ended meanwhile
    }
  }
  const descends = (pid) => {
    for (let p = pid; p && p !== '1' && p !== '0'; p = parent.get(p)) if (p === String(browser_pid)) return true;
    return false;
  };
  return renderers.filter(([pid]) => descends(pid)).reduce((sum, [, kb]) => sum + kb, 0) / 1024;
}

// The JavaScript heaps in use, in MiB: the page's and each worker's.
async function heaps_mib(page) {
  const metrics = (await page.metrics()).JSHeapUsedSize / 2 ** 20;
  const workers = [];
  for (const w of page.workers()) {
    try {
      workers.push((await w.client.send('Runtime.getHeapUsage')).usedSize / 2 ** 20);
    } catch (e) {
      // a worker that ended meanwhile
    }
  }
  return {page: metrics, workers};
}

const {server, url} = await serve(path.resolve(web_dir));
const browser = await launch();
const pid = browser.process().pid;
try {
  const runs = layouts.filter(([command]) => !only || command === only).map(([command, read]) => [command, read, seconds]);
  if (long_seconds > 0) runs.push(['-s1 -n0 -p', null, long_seconds], ['-s1 -n0 -p -t out.txt', null, long_seconds]);
  for (const [command, read, run_seconds] of runs) {
    const page = await open(browser, url + 'index.html');
    const idle = renderer_mib(pid);
    await page.evaluate((f) => { location.hash = f; }, '#' + encodeURIComponent(command));
    const samples = [];
    const started = Date.now();
    const run_began = await page.evaluate(() => performance.now());
    while (Date.now() - started < run_seconds * 1000) {
      await new Promise((resolve) => setTimeout(resolve, 1000));
      samples.push(renderer_mib(pid));
    }
    const heaps = await heaps_mib(page);
    // Stop pressed just after the console was drawn (so that what it shows is the run as
    // of the slice before), and the time until the page shows the status, on the page.
    const stop = await page.evaluate(() => new Promise((resolve) => {
      const screen = document.getElementById('console');
      let text = null, pressed = 0;
      const observer = new MutationObserver(() => {
        if (text === null) {
          text = screen.textContent;
          pressed = performance.now();
          document.getElementById('stop-button').click();
        } else if (screen.dataset.status !== undefined) {
          observer.disconnect();
          resolve({text, ms: performance.now() - pressed, status: screen.dataset.status});
        }
      });
      observer.observe(screen, {attributes: true, childList: true});
    }));
    const final = await page.evaluate(async () => {
      const out = {};
      for (const a of document.querySelectorAll('#saves a[download]')) {
        const bytes = await (await fetch(a.href)).arrayBuffer();
        out[a.download] = {size: bytes.byteLength,
                           text: a.download === 'ZETPA.INF' ? new TextDecoder('shift_jis').decode(bytes) : ''};
      }
      return out;
    });
    const notes = await page.evaluate(() => document.getElementById('save-notes')?.textContent || '');
    // The final statistics: in ZETPA.INF, or on the console (standard
    // output may be cut before them).
    const screen_end = await page.$eval('#console', (e) => e.textContent);
    const final_spins = /総回転数：(\d+)/.exec(final['ZETPA.INF'] ? final['ZETPA.INF'].text : screen_end);
    let gap = '';
    if (read && final_spins) {
      const shown = read(stop.text);
      const spins = Number(final_spins[1]);
      const rate = spins / ((await page.evaluate(() => performance.now())) - run_began - stop.ms);
      gap = shown === null ? ', no spins shown' :
          `, final statistics ${spins - shown} spins (${((spins - shown) / rate).toFixed(0)} ms of the run) ` +
          `past the screen's ${shown}`;
    }
    console.log(`${command} for ${run_seconds} s: renderer ${idle.toFixed(0)} MiB idle, ` +
                `${Math.min(...samples).toFixed(0)}-${Math.max(...samples).toFixed(0)} MiB running, ` +
                `last ${samples[samples.length - 1].toFixed(0)} MiB; JS heap page ${heaps.page.toFixed(1)} MiB, ` +
                `workers ${heaps.workers.map((h) => h.toFixed(1)).join(' ')} MiB; ` +
                `Stop ${stop.ms.toFixed(0)} ms (status ${stop.status})${gap}` +
                `; saved ${Object.entries(final).map(([n, f]) => `${n} ${f.size} bytes`).join(', ')}` +
                (notes ? `; ${notes}` : ''));
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
