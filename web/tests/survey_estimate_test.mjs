// How long a survey will take, said before it starts where that is long: not for a
// survey of seconds, and in both languages for the longest that zetpa-survey makes run by
// run on a single core (beyond it, the shared path), some half a minute on the plain
// module's portable loop.
//   node survey_estimate_test.mjs WEB_DIR
import path from 'node:path';
import {serve, launch, fail} from './browser.mjs';

const [web_dir] = process.argv.slice(2);

function check(condition, what) {
  if (condition) console.log('ok: ' + what);
  else fail(what);
}

// The page with `cores` workers, on `module`, its survey tab at `command`.
async function survey_tab(browser, url, module, cores, command) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => fail('page error: ' + e.message));
  await page.evaluateOnNewDocument((n) => {
    Object.defineProperty(navigator, 'hardwareConcurrency', {get: () => n});
  }, cores);
  await page.goto(`${url}index.html?module=${module}`, {waitUntil: 'load'});
  await page.waitForSelector('body[data-ready="true"]', {timeout: 60000});
  await page.click('[data-language=en]');
  await page.$eval('#command', (e, t) => {
    e.value = t;
    e.dispatchEvent(new Event('input'));
  }, command);
  await page.click('#tab-survey');
  return page;
}

const estimate = (page) => page.$eval('#survey-estimate', (e) => e.textContent);

const {server, url} = await serve(path.resolve(web_dir));
const browser = await launch();
try {
  // The default survey, and the long one on the shared path: short enough on four cores
  // for the page not to time a run to tell.
  for (const [module, cores, command] of [['zetpa', 4, '-s1'], ['zetpa', 4, '-s1 -n167535445']]) {
    const page = await survey_tab(browser, url, module, cores, command);
    check(await estimate(page) === '', `no word of the time: ${module}, ${cores} cores, ${command}`);
    await page.close();
  }
  // 65536 runs of 254000 spins on one core of the portable loop.
  const page = await survey_tab(browser, url, 'zetpa', 1, '-s1 -n254000');
  const english = await estimate(page);
  check(/^This takes about \d+ (seconds|minutes) in this browser\.$/.test(english),
        `the time said before a long survey: "${english}"`);
  await page.click('[data-language=ja]');
  const japanese = await estimate(page);
  check(/^このブラウザではおよそ \d+ (秒|分)かかります。$/.test(japanese),
        `the time said in Japanese: "${japanese}"`);
  // Other limits, another word: a command line of a short survey clears it.
  await page.$eval('#command', (e) => {
    e.value = '-s1 -n2000';
    e.dispatchEvent(new Event('input'));
  });
  check(await estimate(page) === '', 'no word of the time once the limits are short');
  await page.close();
} finally {
  await browser.close();
  server.close();
}
