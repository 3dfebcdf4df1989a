// The page's survey against the native zetpa-survey: at each limits of a table, the CSV
// that the page saves must be the bytes of zetpa-survey --csv - at the same limits, and the
// summary it shows zetpa-survey's, with the page's seed ranked.
//   node survey_identity_test.mjs WEB_DIR NATIVE_ZETPA_SURVEY MODULE
import path from 'node:path';
import {spawnSync} from 'node:child_process';
import {serve, launch, open, fail} from './browser.mjs';

const [web_dir, native_arg, module] = process.argv.slice(2);
const native = path.resolve(native_arg);

// zetpa's limits on the page's command line, and the same limits in zetpa-survey's terms.
const cases = [
  ['-n2000', ['--spins', '2000']],
  ['-w5', ['--jackpots', '5']],
  // -w after -n drops the spin limit, as zetpa reads it.
  ['-n1500 -w4', ['--jackpots', '4']],
  ['-w40 -n20000', ['--jackpots', '40', '--spins', '20000']],
  // Long enough that zetpa-survey walks the shared path, and so does the page.
  ['-n167535445', ['--spins', '167535445']],
];

const {server, url} = await serve(path.resolve(web_dir));
const browser = await launch();
try {
  const page = await open(browser, `${url}index.html?module=${module}`);
  for (const [limits, options] of cases) {
    await page.$eval('#command', (e, text) => {
      e.value = text;
      e.dispatchEvent(new Event('input'));
    }, '-s1 ' + limits);
    await page.click('#tab-survey');
    await page.click('#survey-start');
    await page.waitForSelector('#survey[data-done]', {timeout: 300000});
    const b64 = await page.$eval('#survey-csv', async (a) => {
      const bytes = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      return btoa(text);
    });
    const csv = Buffer.from(b64, 'base64');
    const expected = spawnSync(native, [...options, '--csv', '-'], {encoding: 'buffer', maxBuffer: 1 << 28});
    if (expected.status !== 0) fail(`zetpa-survey ${options.join(' ')}: status ${expected.status}`);
    else if (!csv.equals(expected.stdout)) fail(`limits ${limits}: the CSV differs from zetpa-survey ${options.join(' ')}`);
    else console.log(`same bytes: limits ${limits}, zetpa-survey ${options.join(' ')} --csv - (${csv.length} bytes)`);
    // The summary beside it, this evening's seed ranked, is zetpa-survey's own text.
    const summary = await page.$eval('#survey-summary', (e) => e.textContent);
    const ranked = spawnSync(native, [...options, '--rank', '1'], {encoding: 'utf8', maxBuffer: 1 << 28});
    if (ranked.status !== 0) fail(`zetpa-survey ${options.join(' ')} --rank 1: status ${ranked.status}`);
    else if (summary !== ranked.stdout) fail(`limits ${limits}: the summary differs from zetpa-survey ${options.join(' ')} --rank 1`);
    else console.log(`same summary: limits ${limits}, zetpa-survey ${options.join(' ')} --rank 1`);
    await page.click('#tab-run');
  }
} finally {
  await browser.close();
  server.close();
}
