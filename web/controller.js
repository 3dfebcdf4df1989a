// The page's one owner of its state: it hears what the views report (a choice, a key, a
// click, the address), changes the store, starts and stops the run, the survey and the
// search, and tells each view what to show.
import * as command_line from './command_line.js';
import {run_process} from './run_process.js';
import {survey_pool, survey_seeds, seeds_per_job, pool_workers} from './survey_pool.js';
import {path_survey} from './path_survey.js';
import {survey_module_of} from './wasm.js';
import {band_source, band_wanted, evening_model} from './evening.js';

// How long a run goes before the band of a truly random machine is worked out beside it.
const band_after_ms = 1000;

const seed_of = (seed) => ((seed % survey_seeds) + survey_seeds) % survey_seeds;

// The names that a run's files are saved as: their own, standard output and standard
// error as stdout.txt and stderr.txt unless the run wrote a file of that name (a name
// as a disk that ignores case sees it), which keeps its own.
function save_names(files) {
  const [stdout, stderr, ...written] = files;
  const taken = new Set(written.map((f) => f.name.toLowerCase()));
  const free = (first, second) => {
    let name = first;
    for (let i = 1; taken.has(name.toLowerCase()); ++i) name = i === 1 ? second : second.replace('.txt', `-${i}.txt`);
    taken.add(name.toLowerCase());
    return name;
  };
  return [{...stdout, name: free('stdout.txt', 'standard-output.txt'), key: 'stdout'},
          {...stderr, name: free('stderr.txt', 'standard-error.txt'), key: 'stderr'},
          ...written.map((f) => ({...f, key: null}))];
}

export class controller {
  // `calls`: the page's own instance of the module (wasm.js), `module_name` the module
  // that the workers load; `views`: {page, controls, screen, evening, survey, answer,
  // find}; `label` a label in the store's language.
  constructor(calls, module_name, store, views, label) {
    this.calls = calls;
    this.module_name = module_name;
    this.store = store;
    this.views = views;
    this.label = label;
    // The band's worker loads the survey's module, as the page's own instance is, whose
    // compiled code it is given.
    this.band = new band_source(survey_module_of(module_name), calls.code, () => this.show_evening());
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
    find.bind_rank((args) => this.rank_found(args));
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
    setTimeout(() => this.warm_spin_core());
  }

  // A few runs on the page's own instance, once it is ready: the browser first runs a
  // module's code as it compiled it at once, and compiles what runs most again for speed
  // (in the background). The survey's workers take this instance's compiled code, so their
  // first stretches run on the faster code too (without this, a default survey's first
  // stretches took three to five times as long as the others).
  warm_spin_core() {
    this.calls.survey_rows({spins: 100000, jackpots: -1}, 0, 8);
  }

  set_language(language) {
    this.store.language = language;
    const {page} = this.views;
    page.show_language(language, this.label);
    const refused = this.store.refused_module;
    page.show_notice(refused === null ? '' : this.label('no_such_module', refused, this.module_name));
    this.show_hint();
    this.show_survey_count();
    this.show_answer();
    this.show_charts();
    this.views.evening.relabel();
    this.show_saves_state();
    if (this.store.last_run && !this.store.run) this.views.controls.show_cut_notes(this.store.last_run.files);
    this.show_found();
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
    this.show_saves_state();
  }

  from_command_line(text) {
    const args = command_line.split(text);
    const options = this.calls.read_command_line(args, 0);
    this.views.controls.show_controls(
        command_line.to_controls(options, this.calls.uses_clock(args)));
    this.show_hint();
    this.show_saves_state();
  }

  // The saves stay those of the last run; once the command line is another, they say so.
  show_saves_state() {
    const last = this.store.last_run;
    const edited = last && !this.store.run && this.typed_args().join(' ') !== last.command;
    this.views.controls.show_saves_of(edited ? last.command : null);
  }

  show_hint(...first) {
    const args = this.typed_args();
    const split = command_line.split_number(args);
    const hints = first;
    if (command_line.holds_nul(args)) hints.push(this.label('nul_in_command'));
    if (split) hints.push(this.label('split_hint', split.letter, split.number));
    if (command_line.endless(this.calls.read_command_line(args, 0))) hints.push(this.label('endless'));
    this.views.controls.show_hint(hints.join(' '));
    // What zetpa makes of the command line typed in, the clock read as zetpa reads it.
    this.set_limits(this.calls.read_command_line(args, command_line.clock_seed()));
  }

  // The limits of the survey and the search, from zetpa's reading of the command line,
  // and zetpa-survey's words when it refuses them.
  set_limits(options) {
    if (options.unknown) return;
    const limits = {spins: options.spins, jackpots: options.jackpots, seed: options.seed};
    this.store.limits = limits;
    const text = 'zetpa -s0…65535 ' + command_line.limit_args(limits);
    const refused = this.survey_refusal(command_line.survey_args(limits));
    const {survey, find} = this.views;
    if (!this.store.survey) {
      survey.show_limits(text, refused);
      survey.show_estimate(refused ? '' : this.survey_estimate(limits));
      survey.show_can_start(!refused);
      this.forget_survey_unless(limits);
    }
    if (!this.store.find) {
      find.show_limits(text, refused);
      find.show_can_find(!refused);
    }
  }

  // zetpa-survey's line on `args` when it refuses them, in the page's language, else ''.
  survey_refusal(args) {
    const {error} = this.calls.survey_options(args, this.store.language);
    return error === null ? '' : this.label('survey_refuses', error);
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
    if (command_line.holds_nul(args)) return;
    // A run seeded from the clock puts its seed in front, so that its link replays it:
    // zetpa reads the same run from both, a later -s overriding the first as before.
    if (this.calls.uses_clock(args)) {
      args = ['-s' + command_line.clock_seed(), ...args];
      controls.show_command(args.join(' '));
      this.from_command_line(args.join(' '));
    }
    const run = {fragment: command_line.to_fragment(args), command: args.join(' ')};
    page.show_fragment(run.fragment);
    screen.clear();
    this.views.evening.clear();
    this.store.evening = {picture: null, status: null, began: performance.now()};
    controls.show_saves(null);
    controls.show_cut_notes([]);
    controls.show_running(true);
    const show = ({replace, bytes}) => {
      if (replace) screen.replace(bytes);
      else screen.write(bytes);
      screen.scroll_to_end();
    };
    run.process = new run_process(this.module_name, args, {
      screen: (slice) => {
        show(slice);
        this.show_evening(slice.evening);
      },
      exit: (end) => this.finish_run(run, end, show),
    });
    this.store.run = run;
  }

  // Stop, as Ctrl-C: whether a run was under way to hear it.
  stop_run() {
    if (!this.store.run) return false;
    this.store.run.process.stop();
    return true;
  }

  // The end of `run`: its last lines, the saves of its files (standard output and
  // standard error by their labels; a file past the page's cap is an exact prefix of it,
  // and says so), its status; then the console's scroll-back whole, unless a new run has
  // begun by then; the whole picture of the evening.
  finish_run(run, {status, files, screen: last, scroll_back, evening}, show) {
    const {page, controls, screen} = this.views;
    this.store.run = null;
    if (last) show(last);
    controls.show_running(false);
    const saves = save_names(files);
    run.files = saves.map(({name, kept, written}) => ({name, kept, written}));
    controls.show_saves(saves, page.address());
    controls.show_cut_notes(run.files);
    screen.show_status(status);
    // The picture's end comes a moment after the status, in a task of its own.
    const picture = this.store.evening;
    picture.status = status;
    setTimeout(() => {
      if (this.store.evening === picture) this.show_evening(evening);
    }, 0);
    this.store.last_run = run;
    this.show_saves_state();
    if (scroll_back) {
      setTimeout(() => {
        if (!this.store.run && this.store.last_run === run) show({replace: true, bytes: scroll_back});
      }, 0);
    }
  }

  // The latest run's picture as the view draws it, `picture` the run's newest when given;
  // what the band still lacks for it is asked for once the run has gone on for a while
  // (or ended), so that a short run has every core to itself.
  show_evening(picture) {
    const e = this.store.evening;
    if (!e) return;
    if (picture) e.picture = picture;
    const model = evening_model(e.picture, e.status, this.band);
    if (e.status !== null || performance.now() - e.began >= band_after_ms) {
      const {counts, final} = band_wanted(model);
      this.band.want(counts, final);
    }
    this.views.evening.show(model);
  }

  // A link's fragment opens its run at once. While a run goes on, the address stays its
  // own, so that the command line and the run's link are those of the run under way.
  open_link(fragment) {
    const link = command_line.from_fragment(fragment);
    if (!link) return;
    const {page, controls} = this.views;
    page.show_tab('run');
    if (this.store.run) {
      page.show_fragment(this.store.run.fragment);
      this.show_hint(this.label('link_during_run'));
    } else if (link.bad !== undefined) {
      this.show_hint(this.label('bad_link', link.bad));
    } else {
      const text = link.args.join(' ');
      controls.show_command(text);
      this.from_command_line(text);
      this.start_run();
    }
  }

  // ---- every evening ----

  start_survey() {
    const limits = {...this.store.limits};
    if (this.store.survey || this.survey_refusal(command_line.survey_args(limits))) return;
    const {survey} = this.views;
    const state = {limits, results: new Map(), count: 0, theory_back: 0, csv: [], lines: [], lines_size: 0};
    this.store.survey = state;
    this.store.last_survey = null;
    survey.show_started();
    survey.show_can_start(false);
    this.show_survey_count();
    // The page's own instance keeps the rows as they come, and the theory's parts, which
    // the workers work out ahead of the runs. A survey stopped before they are all back
    // has no theory in its summary, as zetpa-survey's when a signal stops its theory.
    this.calls.survey_begin();
    const work = {
      job: (first, count) => ({type: 'rows', limits, first, count}),
      done: (m) => {
        if (m.type === 'theory') {
          this.calls.theory_put(m.part, limits, m.bytes);
          ++state.theory_back;
          return;
        }
        this.calls.survey_put(m.rows);
        this.store.survey_stretch_done(m.first, m.count, m.csv);
        this.show_survey_count();
      },
      end: () => this.finish_survey(),
    };
    const theory = [];
    for (let part = 0; part < this.calls.theory_parts(); ++part) theory.push({type: 'theory', part, limits});
    // Where zetpa-survey would walk the shared path, so does the page. The page's own
    // instance is of the workers' module: they take its compiled code.
    const module_name = survey_module_of(this.module_name);
    const plan = this.calls.survey_plan(limits, survey_seeds, pool_workers(), seeds_per_job);
    state.pool = plan.shared_path
        ? new path_survey(module_name, this.calls.path_stretches(), limits,
                          {...work, walked: (count, of) => survey.show_walked(count, of)},
                          this.calls.code, theory)
        : new survey_pool(module_name, work, this.calls.code, theory);
  }

  // The seeds done from 0 on, which are the ones a stopped survey sums up: the count never
  // goes back when Stop drops the stretches under way.
  show_survey_count() {
    const s = this.store;
    const count = s.survey ? s.survey.count : s.last_survey ? s.last_survey.count : null;
    this.views.survey.show_progress(count);
  }

  finish_survey() {
    const {survey} = this.views;
    const {count, limits, theory_back} = this.store.survey;
    const theory_cut = theory_back < this.calls.theory_parts() && this.calls.theory_cut(limits);
    const csv = new Blob([this.calls.csv_header(), ...this.store.survey_csv()]);
    const ranked = seed_of(limits.seed);
    this.store.survey = null;
    this.store.last_survey = {count, limits, theory_cut,
                              table: this.calls.survey_table(count, limits, survey_seeds, ranked)};
    survey.show_can_start(!this.survey_refusal(command_line.survey_args(this.store.limits)));
    this.show_survey_count();
    survey.show_finished(csv, '');
    this.show_answer();
    this.show_charts();
    survey.show_done(count);
  }

  // The last survey's answer: the verdict in the page's language, the summary as data, and
  // zetpa-survey's text of it, each language's words asked for once.
  show_answer() {
    const last = this.store.last_survey;
    const {survey, answer} = this.views;
    const lang = this.store.language;
    survey.show_note(last && last.theory_cut ? this.calls.theory_cut_text(lang) : '');
    if (!last || last.count === 0) {
      answer.show(null);
      return;
    }
    const seed = seed_of(last.limits.seed);
    last.words ||= {};
    last.words[lang] ||= {
      verdict: this.calls.survey_verdict(last.count, last.limits, survey_seeds, seed, lang),
      summary: this.calls.survey_summary_in(last.count, last.limits, survey_seeds, seed, 80, lang),
    };
    answer.show({table: last.table, verdict: last.words[lang].verdict});
    survey.show_summary(last.words[lang].summary);
  }

  // The results of a survey at other limits than these are cleared, so that no chart
  // stands under limits it was not made at.
  forget_survey_unless(limits) {
    const last = this.store.last_survey;
    if (!last || (last.limits.spins === limits.spins && last.limits.jackpots === limits.jackpots)) return;
    this.store.last_survey = null;
    this.views.survey.show_cleared();
    this.show_survey_count();
  }

  // The last survey's charts of the jackpots and the longest dry spell, this evening's
  // seed marked with its value and percentile ranks, whether the survey got as far as its
  // seed or not.
  show_charts() {
    const last = this.store.last_survey;
    if (!last || last.count === 0) {
      this.views.survey.show_charts([]);
      return;
    }
    const seed = seed_of(last.limits.seed);
    const charts = [['chart_jackpots', 'jackpots'], ['chart_dry', 'longest_dry_spell']].map(([title, key]) => {
      const figure = last.table.figures.find((f) => f.key === key);
      const r = figure && figure.ranked;
      return {key: title, range: this.calls.survey_range(last.count, key),
              count_in_bins: (first, width, bins) => this.calls.survey_bins(last.count, key, first, width, bins),
              marked: r ? r.value : null,
              mark_label: r ? `-s${seed}: ${r.text.value} (${r.text.percent})` : '',
              mark_words: r ? this.label('chart_mark', seed, r.text.value, r.text.percent, r.text.random_percent) : '',
              theory: this.expected_counts(key, last.limits, last.count)};
    });
    this.views.survey.show_charts(charts);
  }

  // The counts a truly random machine gives in a bin, when the theory has the figure's law.
  expected_counts(key, limits, runs) {
    const share = (low, high) => this.calls.theory_share(key, limits, low, high);
    if (share(0, 0) < 0) return null;
    return (low, high) => runs * share(low - 0.5, high + 0.5);
  }

  // ---- find my seed ----

  // A search for the dry spells typed in, as zetpa-survey --find makes it at the
  // survey's limits; what it refuses, the page refuses in its words.
  start_find(text) {
    if (this.store.find) return;
    const {find} = this.views;
    const args = [...command_line.survey_args(this.store.limits), '--find', command_line.find_value(text)];
    const lang = this.store.language;
    this.store.last_find = null;
    const refused = this.survey_refusal(args);
    if (refused) {
      find.show_refusal(refused);
      return;
    }
    find.show_started();
    const state = {args, found: []};
    let done = 0;
    state.pool = new survey_pool(survey_module_of(this.module_name), {
      job: (first, count) => ({type: 'find', args, first, count, lang}),
      done: (m) => {
        state.found.push(...m.found);
        done += m.count;
        find.show_progress(done);
      },
      end: () => this.finish_find(),
    }, this.calls.code);
    this.store.find = state;
  }

  finish_find() {
    const {args, found} = this.store.find;
    this.store.find = null;
    found.sort((a, b) => a.seed - b.seed);
    this.store.last_find = {args, found: found.map(({seed, replay}) => {
      const run_args = replay.split(' ').slice(1);
      return {seed, command: replay, args: run_args, link: command_line.to_fragment(run_args)};
    })};
    this.views.find.show_can_find(!this.survey_refusal(command_line.survey_args(this.store.limits)));
    this.show_found();
  }

  // The last search's seeds, and zetpa-survey's words on how many it found (or why none).
  show_found() {
    const last = this.store.last_find;
    if (!last) return;
    const answer = this.calls.find_answer(last.args, last.found.length, this.store.language);
    this.views.find.show_found(last.found, answer.count || answer.nothing.join('\n'));
  }

  // A seed found, ranked: its run's command line, and the survey of every evening at its
  // limits, which ranks it.
  rank_found(args) {
    const text = args.join(' ');
    this.views.controls.show_command(text);
    this.from_command_line(text);
    this.views.page.show_tab('survey');
    this.start_survey();
  }
}
