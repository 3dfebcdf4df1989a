// The calls into zetpa's WebAssembly modules, for the page and its workers alike: which
// module to run, loading it, and the functions the page asks of it, with the strings
// turned into C strings and back. Only the modules that the build made are ever loaded
// (modules.js, made by the build from its list): no text from the address, nor from a
// message, becomes a script's address.
import {module_names, survey_module_names} from './modules.js';

// The smallest module that uses a 128-bit SIMD value and WebAssembly's exceptions: one
// function () -> v128 whose body is an empty try with a catch_all, then i32.const 0,
// i32x4.splat. A browser that validates it runs the SIMD modules: the run's, with the
// WebAssembly SIMD scan path, and the survey's, which catches C++'s exceptions with
// WebAssembly's own instructions (cmake/web.cmake).
const simd_probe = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0,          // "\0asm", version 1
  1, 5, 1, 96, 0, 1, 123,               // types: () -> v128
  3, 2, 1, 0,                           // functions: one of type 0
  10, 12, 1, 10, 0,                     // code: one body of 10 bytes, no locals
  6, 64, 25, 11,                        // try (no result), catch_all, end
  65, 0, 253, 17, 11,                   // i32.const 0, i32x4.splat, end
]);

// The build's own name of the module `name`, or undefined when it made none of that name.
function listed(name) {
  return module_names.find((n) => n === name) || survey_module_names.find((n) => n === name);
}

// The module the page runs: the one `asked` for when the build made it (?module=zetpa or
// ?module=zetpa-simd, for the tests of each), else the SIMD one where the browser
// validates it. `refused` is the name asked for that is no module of the build that runs.
export function pick_module(asked) {
  const known = module_names.find((n) => n === asked);
  const name = known || (WebAssembly.validate(simd_probe) ? 'zetpa-simd' : 'zetpa');
  return {name, refused: asked && !known ? asked : null};
}

// The module that the survey's workers load beside the run's module `name`: the same
// code without a main and without ASYNCIFY, which would slow down every jackpot's events.
export function survey_module_of(name) {
  return survey_module_names[module_names.indexOf(name)];
}

// Ends of the module's process that are no faults: its main unwinds the stack with an
// exception of its own when the process ends.
function unless_exit(call) {
  try {
    return call();
  } catch (e) {
    if (!(e && e.name === 'ExitStatus')) throw e;
    return undefined;
  }
}

// One instance of a module and the calls into it.
export class zetpa_calls {
  constructor(instance) {
    this.m = instance;
  }

  // `use` called with each of `texts` as a C string, freed afterwards.
  with_c_strings(texts, use) {
    const m = this.m;
    const pointers = texts.map((text) => {
      const size = m.lengthBytesUTF8(text) + 1;
      const p = m._malloc(size);
      m.stringToUTF8(text, p, size);
      return p;
    });
    try {
      return use(...pointers);
    } finally {
      for (const p of pointers) m._free(p);
    }
  }

  text(pointer) {
    return this.m.UTF8ToString(pointer);
  }

  // `use` called with a copy of each of `arrays` (of bytes) in the module's memory, side
  // by side, freed afterwards.
  with_bytes(arrays, use) {
    const m = this.m;
    const size = arrays.reduce((sum, a) => sum + a.length, 0);
    const p = m._malloc(Math.max(1, size));
    const pointers = [];
    let at = p;
    for (const a of arrays) {
      m.HEAPU8.set(a, at);
      pointers.push(at);
      at += a.length;
    }
    try {
      return use(...pointers);
    } finally {
      m._free(p);
    }
  }

  // A copy of the `size` bytes at `pointer` in the module's memory.
  bytes_at(pointer, size) {
    return this.m.HEAPU8.slice(pointer, pointer + size);
  }

  // `read(argc, argv)` of `args` as C strings, its JSON answer read.
  with_arguments(args, read) {
    const m = this.m;
    return this.with_c_strings(args, (...pointers) => {
      const argv = m._malloc(4 * Math.max(1, args.length));
      pointers.forEach((p, i) => m.HEAP32[(argv >> 2) + i] = p);
      const json = this.text(read(args.length, argv));
      m._free(argv);
      return JSON.parse(json);
    });
  }

  // What zetpa makes of `args`, as its own reader reads them, `clock_seed` for the clock.
  read_command_line(args, clock_seed) {
    return this.with_arguments(args, (argc, argv) => this.m._zetpa_read_command_line(argc, argv, clock_seed));
  }

  // What zetpa-survey makes of its arguments `args`: {error}, null when it takes them,
  // else its one-line reason in `lang` ("ja" or "en").
  survey_options(args, lang) {
    return this.with_c_strings([lang], (l) =>
      this.with_arguments(args, (argc, argv) => this.m._zetpa_survey_options(argc, argv, l)));
  }

  // Whether the seed comes from the clock: a command line without a -s that is read.
  uses_clock(args) {
    return this.read_command_line(args, 0).seed !== this.read_command_line(args, 1).seed;
  }

  scan_path() {
    return this.text(this.m._zetpa_scan_path());
  }

  // The rows of `count` seeds from `first` on: {rows, csv}, bytes of the page's own. The
  // page puts the rows into its own instance (survey_put) and never reads them; `csv` are
  // their lines of zetpa-survey's CSV, without the header.
  survey_rows(limits, first, count) {
    this.m._zetpa_survey_rows(limits.spins, limits.jackpots, first, count);
    return this.rows_made();
  }

  rows_made() {
    const m = this.m;
    return {rows: this.bytes_at(m._zetpa_rows_made(), m._zetpa_rows_made_size()),
            csv: this.bytes_at(m._zetpa_csv_made(), m._zetpa_csv_made_size())};
  }

  // How zetpa-survey would make a survey of `seeds` seeds at `limits` on `workers`
  // workers, handed out `per_job` seeds at a time: {shared_path, spins}, the spins made
  // one after another by its busiest worker.
  survey_plan(limits, seeds, workers, per_job) {
    return JSON.parse(this.text(
        this.m._zetpa_survey_plan(limits.spins, limits.jackpots, seeds, workers, per_job)));
  }

  // The shared path: its stretches; stretch `i` walked, as bytes of the page's own; the
  // bytes of a stretch put in (false for bytes that are none); the path joined once they
  // all are (false when it does not close); the rows of `count` seeds from `first` on read
  // off it, as survey_rows makes them.
  path_stretches() {
    return this.m._zetpa_path_stretches();
  }

  walk_stretch(i) {
    const p = this.m._zetpa_walk_stretch(i);
    return this.bytes_at(p, this.m._zetpa_walked_size());
  }

  path_put(i, bytes) {
    return Boolean(this.with_bytes([bytes], (p) => this.m._zetpa_path_put(i, p, bytes.length)));
  }

  path_close() {
    return Boolean(this.m._zetpa_path_close());
  }

  path_rows(limits, first, count, starts = null) {
    const m = this.m;
    if (!starts) m._zetpa_path_rows(limits.spins, limits.jackpots, first, count, 0, 0);
    else this.with_bytes([starts], (p) =>
      m._zetpa_path_rows(limits.spins, limits.jackpots, first, count, p, starts.length));
    return this.rows_made();
  }

  // As path_rows from the seeds' starts, with the rows' ends left to walk: {rows, ends},
  // bytes of the page's own for path_end_rows in any instance.
  path_rows_unended(limits, first, count, starts) {
    const m = this.m;
    this.with_bytes([starts], (p) =>
      m._zetpa_path_rows_unended(limits.spins, limits.jackpots, first, count, p, starts.length));
    return {rows: this.bytes_at(m._zetpa_unended_rows(), m._zetpa_unended_size()),
            ends: this.bytes_at(m._zetpa_row_ends(), m._zetpa_row_ends_size())};
  }

  // The rows that path_rows_unended gave with their ends walked, as survey_rows makes them.
  path_end_rows(rows, ends) {
    const ok = this.with_bytes([rows, ends], (r, e) =>
      this.m._zetpa_path_end_rows(r, rows.length, e, ends.length));
    if (!ok) throw new Error('not the rows of a path');
    return this.rows_made();
  }

  // The starts of the runs of `count` seeds from `first` on, as bytes of the page's own,
  // for path_rows in the instance that holds the path; made without a path.
  path_starts(limits, first, count) {
    const p = this.m._zetpa_path_starts(limits.spins, limits.jackpots, first, count);
    return this.bytes_at(p, this.m._zetpa_starts_size());
  }

  csv_header() {
    return this.text(this.m._zetpa_csv_header());
  }

  // A survey begins: the instance keeps none of the last one's rows.
  survey_begin() {
    this.m._zetpa_survey_begin();
  }

  // The rows that survey_rows or path_rows gave in another instance kept, each at its
  // seed, for the calls below.
  survey_put(rows) {
    this.with_bytes([rows], (p) => this.m._zetpa_survey_put(p, rows.length));
  }

  // The summary's table of the first `count` rows kept (the seeds from 0 on) out of
  // `seeds_asked`, `ranked_seed` ranked: the heading, the overlap and each figure, as data.
  survey_table(count, limits, seeds_asked, ranked_seed) {
    return JSON.parse(this.text(this.m._zetpa_survey_table(
        count, limits.spins, limits.jackpots, seeds_asked, ranked_seed)));
  }

  // The least and the greatest value of the figure `key` ("jackpots", "longest_dry_spell",
  // …) among the first `count` rows kept, {low, high} (low above high when none has it),
  // and how many of them fall in each of `bins` bins of `width` from `first` on.
  survey_range(count, key) {
    const at = this.with_c_strings([key], (k) => this.m._zetpa_survey_range(count, k));
    if (!at) return null;
    const [low, high] = new Float64Array(this.m.HEAPU8.buffer, at, 2);
    return {low, high};
  }

  survey_bins(count, key, first, width, bins) {
    const at = this.with_c_strings([key], (k) => this.m._zetpa_survey_bins(count, k, first, width, bins));
    if (!at) return null;
    return Array.from(new Float64Array(this.m.HEAPU8.buffer, at, bins));
  }

  // The seeds among `count` from `first` on that zetpa-survey's search `args` (--find and
  // the limits) finds: {error, found: [{seed, line, replay, rank}]}, its words in `lang`.
  find_evenings(args, first, count, lang) {
    return this.with_c_strings([lang], (l) => this.with_arguments(args, (argc, argv) =>
      this.m._zetpa_find_evenings(argc, argv, first, count, l)));
  }

  // What zetpa-survey says when the search `args` found `found` seeds, in `lang`:
  // {count: its last line, or null; nothing: its messages when it found none}.
  find_answer(args, found, lang) {
    return this.with_c_strings([lang], (l) => this.with_arguments(args, (argc, argv) =>
      this.m._zetpa_find_answer(argc, argv, found, l)));
  }

  // zetpa-survey's summary of the first `count` rows kept as its text, in lines of `width`
  // columns.
  survey_summary(count, limits, seeds_asked, ranked_seed, width) {
    return this.text(this.m._zetpa_survey_summary(
        count, limits.spins, limits.jackpots, seeds_asked, ranked_seed, width));
  }

  // The same in `lang` ("ja" or "en"), as zetpa-survey writes it where the locale asks for it.
  survey_summary_in(count, limits, seeds_asked, ranked_seed, width, lang) {
    return this.with_c_strings([lang], (l) => this.text(this.m._zetpa_survey_summary_in(
        count, limits.spins, limits.jackpots, seeds_asked, ranked_seed, width, l)));
  }

  // The verdict on `ranked_seed`'s evening among the first `count` rows kept, its words in
  // `lang`, as data; null without a run.
  survey_verdict(count, limits, seeds_asked, ranked_seed, lang) {
    return JSON.parse(this.with_c_strings([lang], (l) => this.text(this.m._zetpa_survey_verdict(
        count, limits.spins, limits.jackpots, seeds_asked, ranked_seed, l))));
  }

  // The parts of the theory, worked out one at a time: part `part` at `limits` as bytes
  // of the page's own (none where this instance has no theory of it to give), and those
  // bytes put into another instance, whose calls below then need not work it out.
  theory_parts() {
    return this.m._zetpa_theory_parts();
  }

  theory_part(part, limits) {
    const p = this.m._zetpa_theory_part(part, limits.spins, limits.jackpots);
    return this.bytes_at(p, this.m._zetpa_theory_part_size());
  }

  // The parts not put in by the end of a stopped survey: stopped, so that its summary has
  // no theory, as zetpa-survey's when a signal stops the theory; true when one was.
  theory_cut(limits) {
    return Boolean(this.m._zetpa_theory_cut(limits.spins, limits.jackpots));
  }

  theory_cut_text(lang) {
    return this.with_c_strings([lang], (l) => this.text(this.m._zetpa_theory_cut_text(l)));
  }

  theory_put(part, limits, bytes) {
    return Boolean(this.with_bytes([bytes], (p) =>
      this.m._zetpa_theory_put(part, limits.spins, limits.jackpots, p, bytes.length)));
  }

  // A truly random machine's chance of a value of the figure `key` from `low` to `high`;
  // below 0 where the theory has no law of it.
  theory_share(key, limits, low, high) {
    return this.with_c_strings([key], (k) =>
      this.m._zetpa_theory_share_of(k, limits.spins, limits.jackpots, low, high));
  }

  // The picture of the evening that the run keeps (web/evening_events.cpp), copied out of
  // the module: the header's numbers by name, the latest dry spells with their classes,
  // the jackpots so far at points of the spins, and at the end the chain histogram.
  evening() {
    const m = this.m;
    const fields = 16, bars = 256, points = 1024;
    this.evening_at ??= m._zetpa_evening_buffer();
    const all = new Float64Array(m.HEAPU8.buffer, this.evening_at, fields + 2 * bars + 2 * points).slice();
    const [state, spin_limit, jackpot_limit, spins, jackpots, kakuhen_entries, chains, chain_total,
           longest_chain, bars_made, points_made, histogram_at, histogram_cells] = all;
    let at = fields;
    const part = (n) => all.subarray(at, at += n);
    return {
      state, spin_limit, jackpot_limit, spins, jackpots, kakuhen_entries, chains, chain_total,
      longest_chain, bars_made, points_made,
      dry: part(bars), kind: part(bars), point_spins: part(points), point_jackpots: part(points),
      histogram: state === 2 ? new Float64Array(m.HEAPU8.buffer, histogram_at, histogram_cells).slice()
                             : new Float64Array(0),
    };
  }

  // A truly random machine's jackpots over `spins` spins: the 5%, 50% and 95% points of
  // their law, and where `value` stands on it (below, and half of equal), from 0 to 1.
  jackpot_band(spins, value) {
    const m = this.m;
    const at = m._zetpa_jackpot_band(spins, value);  // before the view: the call may grow the memory
    const v = new Float64Array(m.HEAPU8.buffer, at, 4);
    return {low: v[0], median: v[1], high: v[2], standing: v[3]};
  }

  // zetpa's own main with `args`; it returns at the first slice's end and goes on from
  // the worker's event loop.
  main(args) {
    unless_exit(() => this.m.callMain(args));
  }

  // The page's Ctrl-C.
  interrupt() {
    unless_exit(() => this.m._zetpa_interrupt());
  }
}

// The WebAssembly of the module `known`, compiled: streamed where the server says it is
// WebAssembly, else from its bytes.
async function compiled_code(known) {
  const url = new URL(`./${known}.wasm`, import.meta.url);
  try {
    return await WebAssembly.compileStreaming(fetch(url));
  } catch {
    return WebAssembly.compile(await (await fetch(url)).arrayBuffer());
  }
}

// The module `name` loaded and started, with `hooks` on its Module object; `code` its
// WebAssembly compiled already (a worker gets the page's, and neither fetches nor compiles
// it again). The script's address is made from the build's list, never from `name` itself.
// The instance's `code` is what it was made from, to hand on to workers.
export async function load_module(name, hooks = {}, code = null) {
  const known = listed(name);
  if (!known) throw new Error('not a module of this build');
  const [{default: factory}, wasm] = await Promise.all([
    import(`./${known}.js`), code ? Promise.resolve(code) : compiled_code(known)]);
  const calls = new zetpa_calls(await factory({
    noInitialRun: true, print: () => {}, printErr: () => {}, ...hooks,
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
      return {};
    },
  }));
  calls.code = wasm;
  return calls;
}
