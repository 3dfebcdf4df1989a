// The evening as a picture: what the view draws, made from the picture that the run keeps
// (wasm.js evening()) and from a truly random machine's band of jackpots, which a worker
// of its own works out from their exact law at some tens of spin counts (band_worker.js).

// The classes of a jackpot as the run marks them (sim/run_totals.h's jackpot_class).
export const jackpot_kinds = ['normal', 'kakuhen', 'plain_in_kakuhen'];
const bars_kept = 256;           // as many as the run's buffer keeps
const most_spins = 2147483647;   // a spin limit of the theory is zetpa's, 32-bit

// 1, 2 or 5 times a power of ten: the smallest at least `v` (and at least 1).
export function nice_ceiling(v) {
  for (let power = 1; ; power *= 10)
    for (const step of [1, 2, 5])
      if (step * power >= v) return step * power;
}

// The spin counts at which the band is worked out, up to `end`: ten a decade from 10 spins
// on, and `end` itself. The band's edges grow as the root of the spins, smoothly enough at
// these steps to be drawn straight from one count to the next; the median grows with the
// spins almost exactly in proportion, so that it is drawn straight between any two.
export function band_counts(end) {
  const counts = [];
  const last = Math.min(Math.floor(end), most_spins);
  for (let k = 10; ; ++k) {
    const s = Math.round(10 ** (k / 10));
    if (s >= last) break;
    counts.push(s);
  }
  if (last >= 1) counts.push(last);
  return counts;
}

// How long the worker may take over one count before it is given up and started afresh: the
// longest laws take about a second here.
const band_patience_ms = 10000;

// The band's worker and what it has worked out, kept for every run of the page's life: the
// law at a count of spins is the same whatever the evening. A count whose law the worker
// cannot give in time is left out, and every longer count with it (a longer law takes
// longer); one it cannot give for its memory alone. The band is drawn straight across.
export class band_source {
  // `module_name` the module the worker loads, `code` its compiled code (or null);
  // `changed()` hears of each answer as it comes.
  constructor(module_name, code, changed) {
    this.module_name = module_name;
    this.code = code;
    this.changed = changed;
    this.bands = new Map();      // spins -> {low, median, high}
    this.standings = new Map();  // "spins value" -> where value stands, 0 to 1, or null
    this.missing = new Set();    // counts whose law the worker could not give
    this.given_up = Infinity;    // the shortest count it took too long over
    this.counts = [];
    this.final = null;
    this.asked = null;
    this.worker = null;
  }

  // The counts wanted now, and `final` ({spins, value} or null): the evening's end, whose
  // standing comes first.
  want(counts, final) {
    this.counts = counts;
    this.final = final;
    this.next();
  }

  band(spins) {
    return this.bands.get(spins);
  }

  // Whether the count is answered, with its law or without one.
  answered(spins) {
    return this.bands.has(spins) || this.missing.has(spins) || spins >= this.given_up;
  }

  standing(spins, value) {
    return this.standings.get(`${spins} ${value}`);
  }

  next() {
    if (this.asked) return;
    const f = this.final;
    let ask = null;
    if (f && f.spins >= 1 && f.spins <= most_spins && !this.missing.has(f.spins) &&
        f.spins < this.given_up && this.standing(f.spins, f.value) === undefined) {
      ask = f;
    } else {
      const spins = this.widest_gap();
      if (spins !== undefined) ask = {spins, value: 0};
    }
    if (!ask) return;
    if (!this.worker) {
      this.worker = new Worker(new URL('band_worker.js', import.meta.url), {type: 'module'});
      this.worker.onmessage = (event) => this.heard(event.data);
      this.worker.onerror = () => this.give_up();
    }
    this.asked = ask;
    this.patience = setTimeout(() => this.give_up(), band_patience_ms);
    this.worker.postMessage({module: this.module_name, code: this.code, spins: ask.spins, value: ask.value});
  }

  // The count asked for has no answer in time: the worker is ended, the next count asked of
  // a new one.
  give_up() {
    clearTimeout(this.patience);
    if (this.worker) this.worker.terminate();
    this.worker = null;
    if (this.asked) {
      const spins = this.asked.spins;
      this.given_up = Math.min(this.given_up, spins);
      this.missing.add(spins);
    }
    this.asked = null;
    this.changed();
    this.next();
  }

  // The count not yet worked out that lies furthest from every count that is (and from 0):
  // the last count first, then halves and quarters of the way, so that the whole picture
  // has its band at once, coarse at first and finer as the answers come.
  widest_gap() {
    const known = [0, ...this.counts.filter((s) => this.bands.has(s))];
    let best, gap = -1;
    for (const s of this.counts) {
      if (this.answered(s)) continue;
      const d = Math.min(...known.map((k) => Math.abs(s - k)));
      if (d > gap) [best, gap] = [s, d];
    }
    return best;
  }

  heard({spins, value, low, median, high, standing}) {
    clearTimeout(this.patience);
    if (Number.isFinite(median)) {
      this.bands.set(spins, {low, median, high});
      this.standings.set(`${spins} ${value}`, standing);
    } else {
      this.missing.add(spins);
    }
    this.asked = null;
    this.changed();
    this.next();
  }
}

// A truly random machine's band at `spins`, straight between the known counts (`known`, in
// order from 0 spins): {low, median, high}, or null past the last of them.
export function band_at(known, spins) {
  for (let i = 1; i < known.length; ++i) {
    const a = known[i - 1], b = known[i];
    if (spins > b.spins) continue;
    const t = (spins - a.spins) / (b.spins - a.spins);
    const mix = (key) => a[key] + (b[key] - a[key]) * t;
    return {low: mix('low'), median: mix('median'), high: mix('high')};
  }
  return null;
}

// What the view shows of the evening `e` (wasm.js evening(), or null before any run),
// `status` its exit status once it has ended (else null), with what `band` knows so far:
//   bars: the latest dry spells kept, oldest first, {number, dry, kind};
//   end: the spins the picture spans (the limit, or so far rounded up; at the end its own);
//   counts: the band's counts of spins up to `end`; band: those known, after {spins: 0};
//   answered: how many of the counts the band's worker has answered, with a law or not;
//   line: the evening's jackpots so far, {spins, jackpots, above} the median, where it is
//     known;
//   final: at the end {spins, jackpots, above, standing} (the last two once known);
//   chains: at the end the finished chains by length, {length, count}, from 3 on.
export function evening_model(e, status, band) {
  if (!e) return null;
  const ended = status !== null;
  const made = Math.min(e.bars_made, bars_kept);
  const bars = [];
  for (let k = e.bars_made - made; k < e.bars_made; ++k)
    bars.push({number: k + 1, dry: e.dry[k % bars_kept], kind: jackpot_kinds[e.kind[k % bars_kept]]});
  const end = ended ? e.spins : e.spin_limit > 0 ? e.spin_limit : nice_ceiling(Math.max(e.spins, 1000));
  const counts = band_counts(end);
  const known = [{spins: 0, low: 0, median: 0, high: 0}];
  for (const spins of counts) {
    const b = band.band(spins);
    if (b) known.push({spins, ...b});
  }
  const line = [{spins: 0, jackpots: 0, above: 0}];
  for (let i = 0; i <= e.points_made; ++i) {
    const [spins, jackpots] = i < e.points_made ? [e.point_spins[i], e.point_jackpots[i]] : [e.spins, e.jackpots];
    const b = band_at(known, spins);
    if (!b) break;
    if (spins > line[line.length - 1].spins) line.push({spins, jackpots, above: jackpots - b.median});
  }
  let final = null;
  if (ended && e.state === 2) {
    const b = band.band(e.spins);
    final = {spins: e.spins, jackpots: e.jackpots, above: b ? e.jackpots - b.median : null,
             standing: band.standing(e.spins, e.jackpots) ?? null};
  }
  let chains = null;
  if (ended && e.state === 2) {
    chains = [];
    for (let length = 3; length <= e.longest_chain && length < e.histogram.length; ++length)
      chains.push({length, count: e.histogram[length]});
  }
  return {ended, status, started: e.state >= 1, spins: e.spins, jackpots: e.jackpots,
          spin_limit: e.spin_limit, bars, end, counts, band: known, line, final, chains,
          answered: counts.filter((s) => band.answered(s)).length};
}

// What the band is to work out for `model`: its counts, and its end's standing.
export function band_wanted(model) {
  if (!model || !model.started) return {counts: [], final: null};
  const f = model.final;
  return {counts: model.counts, final: f && f.spins >= 1 ? {spins: f.spins, value: f.jackpots} : null};
}
