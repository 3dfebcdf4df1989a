// The band that the evening's picture draws against, from the page's survey modules,
// against native zetpa-survey --theory: the 5%, 50% and 95% points of the jackpots' law at
// long runs, where the module's 32-bit sizes once let a joint law's bound wrap and the
// theory run on for minutes.
//   node band_test.mjs WEB_DIR NATIVE_SURVEY
import {execFileSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {fail} from './browser.mjs';

const [dir, native_survey] = process.argv.slice(2);
// --theory's jackpots line: name, mean, sd, then the 1%, 5%, 25%, 50%, 75%, 95% and 99% points.
function native_band(spins) {
  const out = execFileSync(native_survey, ['--theory', '--spins', String(spins)], {
    encoding: 'utf8', env: {...process.env, LC_ALL: 'C'}});
  const cells = out.split('\n').find((line) => line.startsWith('jackpots\t')).split('\t');
  return [Number(cells[4]), Number(cells[6]), Number(cells[8])];
}

for (const module of ['zetpa-survey', 'zetpa-survey-simd']) {
  const factory = (await import(`${dir}/${module}.js`)).default;
  const m = await factory({wasmBinary: readFileSync(`${dir}/${module}.wasm`), noInitialRun: true});
  for (const spins of [100000, 500000000, 2147483647]) {
    const at = m._zetpa_jackpot_band(spins, 0);
    const band = Array.from(new Float64Array(m.HEAPF64.buffer, at, 3));
    const expected = native_band(spins);
    if (band.join() === expected.join()) console.log(`ok: ${module} at ${spins} spins: ${band}`);
    else fail(`${module} at ${spins} spins: ${band}, native ${expected}`);
  }
}
