// Every evening: the runs of all 65536 seeds at the limits of the run's command line, in
// workers on every core, with a progress bar and Stop; then the charts with this evening
// marked, zetpa-survey's summary with this seed's standings, and the rows as the CSV that
// zetpa-survey --csv writes.
'use strict';

const survey_view = (() => {
  const $ = (id) => document.getElementById(id);
  let page_module = null, module_name = null, label = null;
  let limits = {spins: 100000, jackpots: -1, seed: 0};
  let pool = null;
  let results = new Map();  // first seed -> {count, text}
  let last = null;          // what the last survey found, to be drawn again on a relabel
  let pool_limits = null;   // the limits of the survey under way

  // zetpa's options for the limits, as a run of the survey is made.
  function limit_args(l) {
    const args = [];
    if (l.jackpots >= 0) args.push('-w' + l.jackpots);
    if (l.jackpots < 0 || l.spins !== -1) args.push('-n' + l.spins);
    return args.join(' ');
  }

  function endless(l) { return l.spins <= 0 && l.jackpots < 0; }

  function set_limits(options) {
    if (!options || options.unknown) return;
    limits = {spins: options.spins, jackpots: options.jackpots, seed: options.seed};
    $('survey-limits').textContent = 'zetpa -s0…65535 ' + limit_args(limits);
    $('find-limits').textContent = $('survey-limits').textContent;
    $('survey-start').disabled = !!pool || endless(limits);
    $('find-start').disabled = endless(limits);
  }

  // The rows of the seeds from 0 on that are all done, in seed order.
  function complete_rows() {
    let text = '', n = 0;
    while (results.has(n)) {
      const r = results.get(n);
      text += r.text;
      n += r.count;
    }
    return {text, count: n};
  }

  function c_string(text) {
    const size = page_module.lengthBytesUTF8(text) + 1;
    const p = page_module._malloc(size);
    page_module.stringToUTF8(text, p, size);
    return p;
  }

  function summary(rows_text, l) {
    const csv = c_string(rows_text);
    const ranked = ((l.seed % 65536) + 65536) % 65536;
    const text = page_module.UTF8ToString(
        page_module._zetpa_survey_summary(csv, l.spins, l.jackpots, survey_seeds, ranked, 80));
    page_module._free(csv);
    return text;
  }

  // The counts a truly random machine gives in a bin, when the theory has the figure's law.
  function expected_counts(figure, l, runs) {
    const share = (low, high) => page_module._zetpa_theory_share(figure, l.spins, l.jackpots, low, high);
    if (share(0, 0) < 0) return null;
    return (low, high) => runs * share(low - 0.5, high + 0.5);
  }

  function draw() {
    const charts_box = $('charts');
    charts_box.textContent = '';
    if (!last || last.count === 0) return;
    const jackpots = [], dry = [];
    for (const line of last.text.split('\n')) {
      if (line === '') continue;
      const f = line.split(',');
      jackpots.push(Number(f[2]));
      dry.push(Number(f[7]));
    }
    const seed = ((last.limits.seed % 65536) + 65536) % 65536;
    const marked = seed < last.count ? seed : null;
    const mark_label = (v) => `-s${seed}: ${v}`;
    for (const [key, values, figure] of [['chart_jackpots', jackpots, 0], ['chart_dry', dry, 7]]) {
      const fig = document.createElement('figure');
      const v = marked === null ? null : values[marked];
      const theory = expected_counts(figure, last.limits, values.length);
      fig.append(charts.histogram(label(key), values, v, v === null ? '' : mark_label(v), theory));
      const caption = document.createElement('figcaption');
      caption.textContent = label('chart_note') + (theory ? ' ' + label('theory_note') : '');
      fig.append(caption);
      charts_box.append(fig);
    }
  }

  function finish() {
    const rows = complete_rows();
    last = {...rows, limits: {...pool_limits}};
    pool = null;
    $('survey-stop').disabled = true;
    $('survey-start').disabled = endless(limits);
    $('survey-count').textContent = `${rows.count} / ${survey_seeds} ${label('runs_done')}`;
    const header = page_module.UTF8ToString(page_module._zetpa_csv_header());
    const a = document.createElement('a');
    // Each row's last field, the draws its run read, is the page's own: the CSV leaves it out.
    a.href = URL.createObjectURL(new Blob([header, rows.text.replace(/,\d+\n/g, '\n')]));
    a.download = 'zetpa-survey.csv';
    a.id = 'survey-csv';
    a.dataset.label = 'save_csv';
    a.textContent = label('save_csv');
    $('survey-saves').textContent = '';
    $('survey-saves').append(a);
    $('survey-summary').textContent = rows.count > 0 ? summary(rows.text, last.limits) : '';
    draw();
    $('survey').dataset.done = String(rows.count);
  }

  function start() {
    if (pool || endless(limits)) return;
    results = new Map();
    pool_limits = {...limits};
    delete $('survey').dataset.done;
    $('survey-saves').textContent = '';
    $('survey-summary').textContent = '';
    $('charts').textContent = '';
    $('survey-start').disabled = true;
    $('survey-stop').disabled = false;
    $('survey-progress').value = 0;
    let done = 0;
    pool = new survey_pool(module_name,
        (first, count) => ({type: 'rows', spins: pool_limits.spins, jackpots: pool_limits.jackpots, first, count}),
        (m) => {
          results.set(m.first, {count: m.count, text: m.text});
          done += m.count;
          $('survey-progress').value = done;
          $('survey-count').textContent = `${done} / ${survey_seeds} ${label('runs_done')}`;
        });
    pool.on_end = finish;
  }

  function init(m, name, label_of) {
    page_module = m;
    module_name = name;
    label = label_of;
    $('survey-start').addEventListener('click', start);
    $('survey-stop').addEventListener('click', () => pool && pool.stop());
  }

  return {init, set_limits, relabel: draw, limit_args, endless,
          get limits() { return limits; }};
})();
