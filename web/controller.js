// The page's one owner of its state: it hears what the views report (a choice, a key, a
// click, the address), changes the store, starts and stops the run, the survey and the
// search, and tells each view what to show.
import * as command_line from './command_line.js';
import {run_process} from './run_process.js';
import {survey_pool, survey_seeds, seeds_per_job, pool_workers} from './survey_pool.js';
import {path_survey} from './path_survey.js';
import {survey_module_of} from './wasm.js';

const seed_of = (seed) => ((seed % survey_seeds) + survey_seeds) % survey_seeds;

export class controller {
  // `calls`: the page's own instance of the module (wasm.js), `module_name` the module
  // that the workers load; `views`: {page, controls, screen, survey, find}; `label` a
  // label in the store's language.
  constructor(calls, module_name, store, views, label) {
    this.calls = calls;
    this.module_name = module_name;
    this.store = store;
    this.views = views;
    this.label = label;
    const {page, controls, survey, find} = views;
    page.bind_language((language) => this.set_language(language));
    page.bind_tab((name) => page.show_tab(name));
    page.bind_ctrl_c(() => this.stop_run());
    page.bind_address((fragment) => this.open_link(fragment));
    controls.bind_controls((c) => this.from_controls(c));
    controls.bind_command((text) => this.from_command_line(text));
    controls.bind_run(() => this.start_run());
    controls.bind_stop(() => this.stop_run());
    survey.bind_start(() => this.start_survey());
    survey.bind_stop(() => this.store.survey && this.store.survey.pool.stop());
    find.bind_find((text) => this.start_find(text));
  }

  // The page as it opens: in `language`, and the run of its link made at once.
  start(language) {
    const {page, controls} = this.views;
    page.show_tab('run');
    page.show_engine(`${this.module_name}.wasm, ${this.calls.scan_path()}`);
    this.set_language(language);
    this.from_controls(controls.controls());
    this.open_link(page.fragment());
    page.show_ready();
  }

  set_language(language) {
    this.store.language = language;
    const {page} = this.views;
    page.show_language(language, this.label);
    const refused = this.store.refused_module;
    page.show_notice(refused === null ? '' : this.label('no_such_module', refused, this.module_name));
    this.show_hint();
    this.show_charts();
  }

  // ---- the controls and the command line ----

  typed_args() {
    return command_line.split(this.views.controls.command());
  }

  from_controls(c) {
    const {controls} = this.views;
    controls.show_seed_from_clock(c.clock);
    controls.show_command(command_line.from_controls(c).join(' '));
    this.show_hint();
  }

  from_command_line(text) {
    const args = command_line.split(text);
    const options = this.calls.read_command_line(args, 0);
    this.views.controls.show_controls(
        command_line.to_controls(options, this.calls.uses_clock(args)));
    this.show_hint();
  }

  show_hint() {
    const args = this.typed_args();
    const split = command_line.split_number(args);
    const hints = [];
    if (split) hints.push(this.label('split_hint', split.letter, split.number));
    if (command_line.endless(this.calls.read_command_line(args, 0))) hints.push(this.label('endless'));
    this.views.controls.show_hint(hints.join(' '));
    // What zetpa makes of the command line typed in, the clock read as zetpa reads it.
    this.set_limits(this.calls.read_command_line(args, command_line.clock_seed()));
  }

  // The limits of the survey and the search, from zetpa's reading of the command line.
  set_limits(options) {
    if (options.unknown) return;
    const limits = {spins: options.spins, jackpots: options.jackpots, seed: options.seed};
    this.store.limits = limits;
    const text = 'zetpa -s0…65535 ' + command_line.limit_args(limits);
    const endless = command_line.endless(limits);
    const {survey, find} = this.views;
    survey.show_limits(text);
    survey.show_estimate(endless ? '' : this.survey_estimate(limits));
    find.show_limits(text);
    survey.show_can_start(!this.store.survey && !endless);
    find.show_can_find(!this.store.find && !endless);
  }

  // About how long a survey at `limits` takes, when that is long enough to say so before
  // it starts: the spins of its busiest worker (zetpa-survey's method, on as many workers
  // as the page has) at the speed of this module in this browser, timed once on a run of
  // its own (the second of two, the first having had the browser compile the module's
  // code for speed). Below two billion spins, a survey takes seconds on any browser that
  // runs the page, and nothing is timed.
  survey_estimate(limits) {
    const plan = this.calls.survey_plan(limits, survey_seeds, pool_workers(), seeds_per_job);
    if (plan.spins < 2e9) return '';
    if (this.spins_per_second === undefined) {
      const spins = 4000000;
      this.calls.survey_rows({spins, jackpots: -1}, 0, 1);
      const start = performance.now();
      this.calls.survey_rows({spins, jackpots: -1}, 1, 1);
      this.spins_per_second = spins / Math.max(1e-3, (performance.now() - start) / 1000);
    }
    const seconds = plan.spins / this.spins_per_second;
    return seconds < 10 ? '' : this.label('survey_takes', seconds);
  }

  // ---- the run ----

  start_run() {
    if (this.store.run) return;
    const {page, controls, screen} = this.views;
    let args = this.typed_args();
    // A run seeded from the clock puts its seed in front, so that its link replays it:
    // zetpa reads the same run from both, a later -s overriding the first as before.
    if (this.calls.uses_clock(args)) {
      args = ['-s' + command_line.clock_seed(), ...args];
      controls.show_command(args.join(' '));
      this.from_command_line(args.join(' '));
    }
    page.show_fragment(command_line.to_fragment(args));
    screen.clear();
    controls.show_saves(null);
    controls.show_running(true);
    const run = {stdout: [], stderr: []};
    run.process = new run_process(this.module_name, args, {
      output: (chunks) => {
        for (const [fd, bytes] of chunks) {
          (fd === 1 ? run.stdout : run.stderr).push(bytes);
          screen.write(bytes);
        }
        screen.scroll_to_end();
      },
      exit: (status, files) => this.finish_run(status, files),
    });
    this.store.run = run;
  }

  // Stop, as Ctrl-C: whether a run was under way to hear it.
  stop_run() {
    if (!this.store.run) return false;
    this.store.run.process.stop();
    return true;
  }

  finish_run(status, files) {
    const {page, controls, screen} = this.views;
    const run = this.store.run;
    this.store.run = null;
    controls.show_running(false);
    controls.show_saves([
      {name: 'stdout.txt', blob: new Blob(run.stdout), key: 'stdout'},
      {name: 'stderr.txt', blob: new Blob(run.stderr), key: 'stderr'},
      ...files.map((f) => ({name: f.name, blob: f.bytes, key: null})),
    ], page.address());
    screen.show_status(status);
  }

  // A link's fragment opens its run at once.
  open_link(fragment) {
    const args = command_line.from_fragment(fragment);
    if (!args) return;
    this.views.page.show_tab('run');
    this.views.controls.show_command(args.join(' '));
    this.from_command_line(args.join(' '));
    this.start_run();
  }

  // ---- every evening ----

  start_survey() {
    const limits = {...this.store.limits};
    if (this.store.survey || command_line.endless(limits)) return;
    const {survey} = this.views;
    const state = {limits, results: new Map()};
    survey.show_started();
    survey.show_can_start(false);
    let done = 0;
    const module_name = survey_module_of(this.module_name);
    const work = {
      job: (first, count) => ({type: 'rows', limits, first, count}),
      done: (m) => {
        state.results.set(m.first, {count: m.count, text: m.text});
        done += m.count;
        survey.show_progress(done);
      },
      end: () => this.finish_survey(),
    };
    // Where zetpa-survey would walk the shared path, so does the page.
    const plan = this.calls.survey_plan(limits, survey_seeds, pool_workers(), seeds_per_job);
    // The page's own instance is of the workers' module: they take its compiled code.
    state.pool = plan.shared_path
        ? new path_survey(module_name, this.calls.path_stretches(), limits,
                          {...work, walked: (count, of) => survey.show_walked(count, of)},
                          this.calls.code)
        : new survey_pool(module_name, work, this.calls.code);
    this.store.survey = state;
    // The theory at these limits, which the summary needs at the end, worked out here
    // while the workers start (the module keeps it for the latest limits).
    this.calls.theory_share(0, limits, 0, 0);
  }

  finish_survey() {
    const {survey} = this.views;
    const rows = this.store.survey_rows();
    const limits = this.store.survey.limits;
    this.store.last_survey = {...rows, limits};
    this.store.survey = null;
    survey.show_can_start(!command_line.endless(this.store.limits));
    // Each row's last field, the draws its run read, is the page's own: the CSV leaves it out.
    const csv = new Blob([this.calls.csv_header(), rows.text.replace(/,\d+\n/g, '\n')]);
    const summary = rows.count > 0
        ? this.calls.survey_summary(rows.text, limits, survey_seeds, seed_of(limits.seed), 80)
        : '';
    survey.show_finished(rows.count, csv, summary);
    this.show_charts();
    survey.show_done(rows.count);
  }

  // The last survey's charts of the jackpots and the longest dry spell, this evening's
  // seed marked when the survey made it.
  show_charts() {
    const last = this.store.last_survey;
    if (!last || last.count === 0) {
      this.views.survey.show_charts([]);
      return;
    }
    const jackpots = [], dry = [];
    for (const line of last.text.split('\n')) {
      if (line === '') continue;
      const f = line.split(',');
      jackpots.push(Number(f[2]));
      dry.push(Number(f[7]));
    }
    const seed = seed_of(last.limits.seed);
    const marked = seed < last.count ? seed : null;
    const charts = [['chart_jackpots', jackpots, 0], ['chart_dry', dry, 7]].map(([key, values, figure]) => {
      const v = marked === null ? null : values[marked];
      return {key, values, marked: v, mark_label: v === null ? '' : `-s${seed}: ${v}`,
              theory: this.expected_counts(figure, last.limits, values.length)};
    });
    this.views.survey.show_charts(charts);
  }

  // The counts a truly random machine gives in a bin, when the theory has the figure's law.
  expected_counts(figure, limits, runs) {
    const share = (low, high) => this.calls.theory_share(figure, limits, low, high);
    if (share(0, 0) < 0) return null;
    return (low, high) => runs * share(low - 0.5, high + 0.5);
  }

  // ---- find my seed ----

  start_find(text) {
    const asked = text.split(/[^0-9]+/).filter((s) => s !== '').map(Number);
    const limits = {...this.store.limits};
    if (this.store.find || asked.length === 0 || command_line.endless(limits)) return;
    const {find} = this.views;
    find.show_started();
    const state = {found: []};
    let done = 0;
    state.pool = new survey_pool(survey_module_of(this.module_name), {
      job: (first, count) => ({type: 'find', limits, first, count, spells: asked.join(',')}),
      done: (m) => {
        for (const line of m.text.split('\n'))
          if (line !== '') state.found.push(line.split(','));
        done += m.count;
        find.show_progress(done);
      },
      end: () => this.finish_find(),
    }, this.calls.code);
    this.store.find = state;
  }

  finish_find() {
    const found = this.store.find.found;
    this.store.find = null;
    found.sort((a, b) => Number(a[0]) - Number(b[0]));
    this.views.find.show_can_find(!command_line.endless(this.store.limits));
    this.views.find.show_found(found.map(([seed, command]) => ({
      seed, command, link: command_line.to_fragment(command.split(' ').slice(1))})));
  }
}
