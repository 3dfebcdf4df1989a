// The survey's answer as a page shows it: the verdict first, in words, a short table that
// turns into a list on a phone; then the summary as tables, each figure's percentile rank
// drawn as a marker on a bar from 0 to 100%. The numbers and words are the module's
// (summary/table_json.h): the verdict's in the page's language, the table's figures as
// zetpa-survey rounds them. A percentile rank is the program's: the share of the evenings
// below the value, those equal to it counted half.

import {table_of} from './tables.js';

const $ = (id) => document.getElementById(id);

function cell(row, text, {head = false, className = '', label = null} = {}) {
  const c = document.createElement(head ? 'th' : 'td');
  if (head) c.scope = 'row';
  if (className) c.className = className;
  // On a phone the row becomes a list, and each cell says which column it is.
  if (label !== null) {
    const h = document.createElement('span');
    h.className = 'cell-head';
    h.textContent = label + ': ';
    c.append(h);
  }
  if (text instanceof Node) c.append(text);
  else c.append(String(text));
  row.append(c);
  return c;
}

// A percentile rank as a marker on a bar from 0 to 100%, with its text beside it.
function rank_bar(percent, text) {
  const box = document.createElement('span');
  box.className = 'rank';
  const bar = document.createElement('span');
  bar.className = 'rank-bar';
  bar.setAttribute('aria-hidden', 'true');
  const marker = document.createElement('span');
  marker.className = 'rank-marker';
  marker.style.left = `${Math.min(100, Math.max(0, percent))}%`;
  bar.append(marker);
  const words = document.createElement('span');
  words.className = 'rank-text';
  words.textContent = text;
  box.append(bar, words);
  return box;
}

export class answer_view {
  // `label(key, ...args)`: a label in the page's language of the moment; `language()` it.
  constructor(label, language) {
    this.label = label;
    this.language = language;
  }

  // `answer`: {table, verdict} as the module gives them, or null for none.
  show(answer) {
    const verdict = answer && answer.verdict;
    $('verdict').hidden = !verdict;
    $('summary-tables').hidden = !answer;
    if (verdict) this.show_verdict(verdict);
    else $('verdict-body').replaceChildren();
    if (answer) this.show_table(answer.table);
    else $('summary-body').replaceChildren();
  }

  // ---- the verdict ----

  show_verdict(v) {
    $('verdict-heading').textContent = v.heading;
    const t = table_of(['', ...v.columns], {className: 'verdict-table reflow'});
    const body = t.createTBody();
    for (const line of v.lines) {
      const tr = body.insertRow();
      tr.dataset.key = line.key;
      cell(tr, line.name, {head: true});
      cell(tr, line.value, {className: 'value'});
      for (const [luck, column] of [[line.runs, v.columns[1]], [line.random, v.columns[2]]]) {
        const c = cell(tr, luck ? luck.text : '-', {className: 'luck ' + (luck ? luck.word : 'none'), label: column});
        if (luck && luck === line.random && line.differs) {
          const mark = document.createElement('span');
          mark.className = 'differs';
          mark.textContent = ' ≠';
          mark.title = this.label('verdict_differs');
          c.append(mark);
        }
      }
    }
    const legend = document.createElement('ul');
    legend.className = 'verdict-legend';
    for (const text of v.legend) legend.append(Object.assign(document.createElement('li'), {textContent: text}));
    const conclusion = Object.assign(document.createElement('p'), {className: 'verdict-conclusion', textContent: v.conclusion});
    $('verdict-body').replaceChildren(t, conclusion, legend);
  }

  // ---- the summary ----

  name_of(f) {
    return this.language() === 'ja' ? f.name_ja : f.name;
  }

  show_table(table) {
    const parts = [Object.assign(document.createElement('p'), {textContent: this.heading(table)})];
    const figures = table.figures;
    if (figures.length) {
      if (table.ranked_seed !== null) parts.push(this.rank_table(table));
      parts.push(this.spread_table(table), this.percentile_table(table));
      const notes = document.createElement('ul');
      notes.className = 'summary-notes';
      const keys = ['note_random', 'note_percentiles', 'note_counts', 'note_rank', 'note_random_rank'];
      for (const key of keys) notes.append(Object.assign(document.createElement('li'), {textContent: this.label(key)}));
      const missing = this.missing_theory(figures);
      if (missing) notes.append(Object.assign(document.createElement('li'), {textContent: missing}));
      notes.append(Object.assign(document.createElement('li'),
                                 {textContent: this.label('note_overlap', table.overlap.text)}));
      parts.push(notes);
    }
    $('summary-body').replaceChildren(...parts);
  }

  // The figures whose theory the module left out, grouped by their reason, as the
  // program's legend says them; empty where there are none.
  missing_theory(figures) {
    const ja = this.language() === 'ja';
    const names = (list) => list.map((f) => this.name_of(f)).reduce((out, name, i) =>
      i === 0 ? name : out + (ja ? '、' : i === list.length - 1 ? ' and ' : ', ') + name, '');
    const groups = ['too_costly', 'no_method', 'stopped']
      .map((gap) => figures.filter((f) => f.theory && f.theory.gap === gap))
      .filter((list) => list.length)
      .map((list) => `${names(list)} (${this.label('gap_' + list[0].theory.gap)})`);
    if (!groups.length) return '';
    return this.label('note_missing') + ': ' + groups.join(ja ? '。' : '; ');
  }

  heading(table) {
    const h = table.heading;
    const seeds = `${h.first_seed}-${h.first_seed + h.runs - 1}`;
    return this.label(h.partial ? 'summary_heading_partial' : 'summary_heading',
                      h.runs, h.seeds_asked, seeds, h.spins, h.jackpots);
  }

  // This evening beside the others: its value, the evenings below, equal and above, and
  // its percentile rank among them and on a truly random machine.
  rank_table(table) {
    const heads = [this.label('seed_ranked', table.ranked_seed), this.label('col_value'), this.label('col_below'),
                   this.label('col_equal'), this.label('col_above'), this.label('col_rank'),
                   this.label('col_random_rank')];
    const t = table_of(heads, {className: 'rank-table reflow', caption: this.label('caption_rank', table.ranked_seed)});
    const body = t.createTBody();
    for (const f of table.figures) {
      const r = f.ranked;
      const tr = body.insertRow();
      tr.dataset.key = f.key;
      cell(tr, this.name_of(f), {head: true});
      if (!r) {
        cell(tr, '-', {className: 'value', label: heads[1]});
        continue;
      }
      cell(tr, r.text.value, {className: 'value', label: heads[1]});
      cell(tr, r.below, {className: 'count', label: heads[2]});
      cell(tr, r.equal, {className: 'count', label: heads[3]});
      cell(tr, r.above, {className: 'count', label: heads[4]});
      cell(tr, rank_bar(r.percent, r.text.percent), {className: 'rank-cell', label: heads[5]});
      cell(tr, r.random_percent === null ? '-' : rank_bar(r.random_percent, r.text.random_percent),
           {className: 'rank-cell', label: heads[6]});
    }
    return t;
  }

  // Each figure's spread over the evenings, and in a row under it a truly random
  // machine's, as zetpa-survey's table has them.
  spread_table(table) {
    const heads = [this.label('col_per_run'), this.label('col_mean'), this.label('col_sd'), this.label('col_min'),
                   this.label('col_max')];
    const t = table_of(heads, {className: 'spread-table reflow', caption: this.label('caption_spread')});
    const body = t.createTBody();
    for (const f of table.figures) {
      const tr = body.insertRow();
      cell(tr, this.name_of(f), {head: true});
      if (f.text === null) {
        cell(tr, '-', {label: heads[1]});
      } else {
        cell(tr, f.text.mean, {label: heads[1]});
        cell(tr, f.text.sd, {label: heads[2]});
        cell(tr, `${f.text.min} (${this.label('seed_short', f.min_seed)})`, {label: heads[3]});
        cell(tr, `${f.text.max} (${this.label('seed_short', f.max_seed)})`, {label: heads[4]});
      }
      if (!f.theory) continue;
      const random = body.insertRow();
      random.className = 'random';
      cell(random, this.label('truly_random'), {head: true});
      cell(random, f.theory.text.mean ?? '-', {label: heads[1]});
      cell(random, f.theory.text.sd ?? '-', {label: heads[2]});
    }
    return t;
  }

  // The percentiles of each figure over the evenings, a truly random machine's under them.
  percentile_table(table) {
    const points = table.percentile_points.map((p) => `${p}%`);
    const t = table_of([this.label('col_percentiles'), ...points],
                       {className: 'percentile-table reflow', caption: this.label('caption_percentiles')});
    const body = t.createTBody();
    for (const f of table.figures) {
      const tr = body.insertRow();
      cell(tr, this.name_of(f), {head: true});
      points.forEach((point, i) => cell(tr, f.text === null ? '-' : f.text.percentiles[i], {label: point}));
      if (!f.theory) continue;
      const random = body.insertRow();
      random.className = 'random';
      cell(random, this.label('truly_random'), {head: true});
      const theirs = f.theory.text.percentiles;
      points.forEach((point, i) => cell(random, theirs ? theirs[i] : '-', {label: point}));
    }
    return t;
  }
}
