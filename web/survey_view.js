// Every evening: the limits surveyed, Start and Stop, the progress, and at the end the
// charts with this evening marked and its rank on them, zetpa-survey's summary and the
// rows to save as a CSV (the verdict and the summary's tables are answer_view's).
import {histogram} from './charts.js';
import {survey_seeds} from './survey_pool.js';

const $ = (id) => document.getElementById(id);

export class survey_view {
  // `label(key, ...args)`: a label in the page's language of the moment.
  constructor(label) {
    this.label = label;
    this.charts = [];
    // The charts are drawn at the width they are shown at, and again when it changes.
    let width = 0;
    new ResizeObserver(() => {
      if ($('charts').clientWidth === width) return;
      width = $('charts').clientWidth;
      this.draw_charts();
    }).observe($('charts'));
  }

  bind_start(handler) {
    $('survey-start').addEventListener('click', handler);
  }

  bind_stop(handler) {
    $('survey-stop').addEventListener('click', handler);
  }

  // The survey's limits as zetpa's options, and zetpa-survey's words when it refuses them.
  show_limits(text, refused) {
    $('survey-limits').textContent = text;
    $('survey-refused').textContent = refused;
  }

  // About how long the survey will take, or nothing when it is soon done.
  show_estimate(text) {
    $('survey-estimate').textContent = text;
  }

  show_can_start(can) {
    $('survey-start').disabled = !can;
  }

  // A survey under way, nothing of the last one shown.
  show_started() {
    delete $('survey').dataset.done;
    $('survey-saves').textContent = '';
    $('survey-summary').textContent = '';
    $('survey-note').textContent = '';
    this.show_charts([]);
    for (const id of ['verdict', 'summary-tables']) $(id).hidden = true;
    $('survey-stop').disabled = false;
    $('survey-progress').value = 0;
  }

  // The shared path's stretches walked before any run's row is made.
  show_walked(count, of) {
    $('survey-progress').value = Math.floor(survey_seeds * count / of);
    $('survey-count').textContent = this.label('path_walked', count, of);
  }

  // The seeds done from 0 on, or null before any survey.
  show_progress(done) {
    $('survey-progress').value = done || 0;
    $('survey-count').textContent = done === null ? '' : this.label('runs_done', done, survey_seeds);
  }

  // No survey's results.
  show_cleared() {
    this.show_started();
    $('survey-stop').disabled = true;
  }

  // The end of a survey: its `csv` to save and its `summary` text.
  show_finished(csv, summary) {
    $('survey-stop').disabled = true;
    const a = document.createElement('a');
    a.href = URL.createObjectURL(csv);
    a.download = 'zetpa-survey.csv';
    a.id = 'survey-csv';
    a.dataset.label = 'save_csv';
    a.textContent = this.label('save_csv');
    $('survey-saves').textContent = '';
    $('survey-saves').append(a);
    this.show_summary(summary);
  }

  // What zetpa-survey would say on standard error of the last survey (or nothing).
  show_note(text) {
    $('survey-note').textContent = text;
  }

  // zetpa-survey's text of the summary, in the page's language.
  show_summary(text) {
    $('survey-summary').textContent = text;
  }

  // `charts`: {key, values, marked, mark_label, mark_words, theory} each: a histogram
  // titled by the label `key` of one value per run, `marked` the value marked (or null),
  // said by `mark_label` on the chart and `mark_words` in its legend, `theory(low, high)` a
  // truly random machine's count of runs in a bin (or null).
  show_charts(charts) {
    this.charts = charts;
    this.draw_charts();
  }

  // Every figure first, then each chart at the width that its figure takes beside the others.
  draw_charts() {
    const box = $('charts');
    box.textContent = '';
    const figures = this.charts.map((chart) => {
      const fig = document.createElement('figure');
      const caption = document.createElement('figcaption');
      caption.textContent = this.label(chart.key);
      fig.append(caption);
      box.append(fig);
      return fig;
    });
    this.charts.forEach(({key, range, count_in_bins, marked, mark_label, mark_words, theory}, i) => {
      const fig = figures[i];
      const width = Math.max(240, Math.floor(fig.clientWidth || 520));
      fig.append(histogram(this.label(key), range, count_in_bins, marked, mark_label, theory, width));
      const legend = document.createElement('p');
      legend.className = 'legend';
      const keys = [['key-bar', this.label('chart_bars')]];
      if (marked !== null) keys.push(['key-mark', mark_words]);
      if (theory) keys.push(['key-theory', this.label('chart_theory')]);
      for (const [kind, words] of keys) {
        const k = document.createElement('span');
        k.className = 'key';
        const swatch = document.createElement('span');
        swatch.className = 'swatch ' + kind;
        k.append(swatch, words);
        legend.append(k);
      }
      fig.append(legend);
    });
  }

  show_done(done) {
    $('survey').dataset.done = String(done);
  }
}
