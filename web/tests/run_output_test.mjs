// What a run's worker keeps (run_output.js), against the whole output it was given: the
// console's tail, taken at any moments, leaves a view showing exactly the last lines of
// the whole output in their colours; a kept file is the exact prefix up to its cap.
//   node run_output_test.mjs
import {console_tail, kept_file, screen_budget} from '../run_output.js';
import {plain_style, select} from '../sgr.js';
import {fail} from './browser.mjs';

function check(condition, what) {
  if (condition) console.log('ok: ' + what);
  else fail(what);
}

// A fixed generator, so that every run of the test sees the same bytes.
function generator(seed) {
  let s = seed >>> 0;
  return (n) => {
    s = (Math.imul(s, 1103515245) + 12345) >>> 0;
    return (s >>> 8) % n;
  };
}

// Output as zetpa's console output looks to the view: text, line ends, colour sequences,
// some of them left open across a line end; `line_length` bounds a line's text.
function output(random, bytes, line_length) {
  const out = [];
  const push = (text) => { for (const c of text) out.push(c.charCodeAt(0)); };
  while (out.length < bytes) {
    const r = random(20);
    if (r < 2) push(['\x1b[32;4m', '\x1b[0m', '\x1b[46m', '\x1b[m', '\x1b[35m', '\x1b[33;4m', '\x1b[2J'][random(7)]);
    else if (r < 5) push('\r\n');
    else for (let n = random(line_length) + 1; n > 0; --n) out.push(0x20 + random(90));
  }
  return Uint8Array.from(out);
}

// The view as console_view.js shows bytes: lines of [style, text] runs; `kept` lines.
class model_view {
  constructor(kept) {
    this.kept = kept;
    this.clear();
  }

  clear() {
    this.lines = [[]];
    this.style = plain_style;
    this.sequence = null;
  }

  write(bytes) {
    for (const b of bytes) {
      const c = String.fromCharCode(b);
      if (this.sequence !== null) {
        if (!/[A-Za-z]/.test(c)) this.sequence += c;
        else {
          if (c === 'm' && this.sequence.startsWith('[')) this.style = select(this.style, this.sequence.slice(1));
          this.sequence = null;
        }
      } else if (b === 27) {
        this.sequence = '';
      } else if (b === 10) {
        this.lines.push([]);
        if (this.lines.length > this.kept) this.lines.shift();
      } else {
        this.lines[this.lines.length - 1].push(`${this.style.fg},${this.style.bg},${this.style.underline}:${c}`);
      }
    }
  }

  text() {
    return this.lines.map((l) => l.join('|')).join('\n');
  }
}

// Feeds `bytes` to a tail in pieces, the view taking what it is given about every
// `takes_every` pieces (no more than the budget each time), then the whole scroll-back at
// the end, and compares the view with the whole output's last lines: all `lines_kept` of
// them, or at least `fewest` where the ring holds fewer (here about 5000 bytes a line:
// 2 MiB hold some 420). What the view was given at any one time is within the budget,
// give or take the line that it begins in.
function tail_case(name, bytes, lines_kept, seed, takes_every, fewest = lines_kept) {
  const random = generator(seed);
  const tail = new console_tail(lines_kept);
  const view = new model_view(lines_kept);
  const whole = new model_view(lines_kept);
  whole.write(bytes);
  let replaced = 0, largest = 0;
  const give = (shown) => {
    if (!shown) return;
    if (shown.replace) {
      ++replaced;
      view.clear();
    }
    largest = Math.max(largest, shown.bytes.length);
    view.write(shown.bytes);
  };
  for (let at = 0; at < bytes.length;) {
    const n = Math.min(bytes.length - at, 1 + random(random(4) === 0 ? 40000 : 60));
    tail.write(bytes.subarray(at, at + n));
    at += n;
    if (random(takes_every) === 0) give(tail.take(screen_budget));
  }
  give(tail.take(screen_budget));
  const budget_kept = largest <= screen_budget + 16;
  const whole_back = tail.whole();
  if (whole_back) give({replace: true, bytes: whole_back});
  const shown = view.lines.length;
  const expected = whole.text().split('\n').slice(-shown).join('\n');
  check(view.text() === expected && shown >= Math.min(fewest, whole.lines.length) && budget_kept,
        `${name}: the view shows the last ${shown} lines of ${bytes.length} bytes in their colours (${replaced} replacements)`);
}

tail_case('short lines, taken often', output(generator(1), 3e6, 30), 5000, 11, 8);
tail_case('short lines, taken seldom', output(generator(1), 3e6, 30), 5000, 12, 3000);
tail_case('short lines, a small scroll-back', output(generator(2), 4e5, 30), 7, 13, 8);
tail_case('lines longer than the ring holds of them', output(generator(3), 6e6, 2000), 5000, 14, 400, 400);
tail_case('one short run', output(generator(4), 300, 20), 5000, 15, 8);

// A file's bytes: the exact prefix up to the cap, the count of all written.
for (const [cap, total] of [[1000, 999], [1000, 1000], [1000, 5000], [3 * 1024 * 1024 + 7, 9e6]]) {
  const random = generator(cap);
  const bytes = output(random, total, 50).subarray(0, total);
  const file = new kept_file(cap);
  file.write(Uint8Array.of(1, 2, 3));
  file.empty();
  for (let at = 0; at < bytes.length;) {
    const n = Math.min(bytes.length - at, 1 + random(70000));
    file.write(bytes.subarray(at, at + n));
    at += n;
  }
  const kept = new Uint8Array(await file.blob().arrayBuffer());
  const prefix = bytes.subarray(0, Math.min(cap, bytes.length));
  check(kept.length === prefix.length && kept.every((b, i) => b === prefix[i]) &&
        file.written === bytes.length && file.cut() === bytes.length > cap,
        `a file of ${bytes.length} bytes under a cap of ${cap} keeps its first ${kept.length}`);
}
