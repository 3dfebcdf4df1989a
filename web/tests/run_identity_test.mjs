// The page's runs against the native zetpa: for every command line of a table, the bytes
// of standard output, standard error, the log file and ZETPA.INF that the page saves must
// be the native program's, and so must the exit status.
//   node run_identity_test.mjs WEB_DIR NATIVE_ZETPA MODULE
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {spawnSync} from 'node:child_process';
import {serve, launch, open, run_status, saved_bytes, fail} from './browser.mjs';

const [web_dir, native_arg, module] = process.argv.slice(2);
const native = path.resolve(native_arg);
// Each module runs on its own scan path: the SIMD one on WebAssembly's vector lanes.
const expected_path = {'zetpa': 'portable', 'zetpa-simd': 'wasm-simd128'}[module];

// The golden files' cases first (zetpa_test.cpp), then options, traps, files and errors.
const cases = [
  '-p -s1 -l', '-s1 -l -w23', '-p -s1 -t', '-p -s1 -m -i -w12 -t', '-p -s1 -w8 -t',
  '-p -s1 -w2 -t', '-p -s1 -n1 -t', '-p -s1 -n3000000 -b', '-x', '-p -n5 -?',
  '-s1 -l -t', '-s1 -l -t -p', '-s1 -b -n1000000', '-s1', '-s1 -w12 -m -i', '-s1 -n2', '-s1 -n8',
  '-s1 -w1', '-s7 -l out.txt', '-s3 -T', '-s3 -B -n300000', '-s2 -w50 -n1000', '-s2 -n1000 -w50',
  '-s65536 -w5', '-s-1 -w5 -m', '-n12abc -s9', '-s5 -w0', '-s5 -n-1 -w3', '-w3 -s', '-s4 -mi -w4',
  '-pn100 -s1 -w2', '-s1 -w3 -n 5000', '/s1 /w3 /t', '-s1 -w3 out.txt -p', '-s1 -w2 a.txt b.txt',
  '-x', '-p -x', '-x -p', '-T -x', '-h', '-s1 -w2 -T -t', '-s1 -w3 -l -b', '-s1 -w3 -b -l',
  '-s1 -w2 missing/out.txt', '-s1 -w2 -T ZETPA.INF', '-s1 -w2 -T ./ZETPA.INF',
  '-s1 -w2 -i -l -m', '-s12345 -n100000 -l -t -p', '-',
];

function native_run(args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zetpa-identity-'));
  const run = spawnSync(native, args, {cwd: dir, encoding: 'buffer', maxBuffer: 1 << 28});
  const files = {};
  for (const name of fs.readdirSync(dir)) files[name] = fs.readFileSync(path.join(dir, name));
  fs.rmSync(dir, {recursive: true});
  return {status: run.status, stdout: run.stdout, stderr: run.stderr, files};
}

const {server, url} = await serve(path.resolve(web_dir));
const browser = await launch();
try {
  const page = await open(browser, `${url}index.html?module=${module}`);
  const engine = await page.$eval('#scan-path', (e) => e.textContent);
  if (engine !== `${module}.wasm, ${expected_path}`) fail(`the page runs on ${engine}`);
  else console.log(`the page runs on ${engine}`);
  for (const line of cases) {
    const args = line.split(' ');
    await page.evaluate(() => { delete document.getElementById('console').dataset.status; });
    await page.evaluate((f) => { location.hash = f; }, '#' + encodeURIComponent(line));
    const status = await run_status(page);
    const saved = await saved_bytes(page);
    const expected = native_run(args);
    const differences = [];
    if (status !== expected.status) differences.push(`status ${status}, native ${expected.status}`);
    if (!saved['stdout.txt'].equals(expected.stdout)) differences.push('standard output');
    if (!saved['stderr.txt'].equals(expected.stderr)) differences.push('standard error');
    for (const [name, bytes] of Object.entries(expected.files))
      if (!saved[name] || !saved[name].equals(bytes)) differences.push('file ' + name);
    for (const name of Object.keys(saved))
      if (!name.endsWith('.txt') || name in expected.files)
        if (!(name in expected.files) && !['stdout.txt', 'stderr.txt'].includes(name))
          differences.push('extra file ' + name);
    if (differences.length) fail(`zetpa ${line}: ${differences.join(', ')} differ`);
    else console.log(`same bytes: zetpa ${line} (status ${status})`);
  }
} finally {
  await browser.close();
  server.close();
}
