// The evening as a picture, beside the console: each jackpot's dry spell as a bar in the
// console's colours, the latest at the right, as a machine's data display shows them; the
// jackpots so far against a truly random machine's band; the end in words; at the end the
// chains by length. A text alternative holds the same numbers. Drawn at most five times a
// second while the run goes and at once at its end, at the width the page gives it, so its
// text stays the size of the page's.
import {element} from './charts.js';
import {band_at} from './evening.js';
import {table_of} from './tables.js';

const $ = (id) => document.getElementById(id);
const frame_ms = 200;  // while the run goes; its end is drawn at once
const bar_step = 6;  // px a bar takes, its gap included
const bars_left = 40, bars_right = 4;  // px beside the bars: the axis's numbers, a margin

// A round top at or above `most` (1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of
// ten, so that the bars fill most of their height) and ticks at 0, at it, and at half of
// it where that is a whole number.
function ticks_to(most) {
  const power = 10 ** Math.floor(Math.log10(Math.max(most, 1)));
  const step = [1, 1.2, 1.5, 2, 2.5, 3, 4, 5, 6, 8, 10].find((s) => s * power >= most);
  const top = Math.round(step * power);
  return {top, ticks: Number.isInteger(top / 2) ? [0, top / 2, top] : [0, top]};
}

export class evening_view {
  // `label(key, ...args)`: a label in the page's language of the moment; `language()` it.
  constructor(label, language) {
    this.label = label;
    this.language = language;
    this.model = null;
    this.drawn_at = 0;
    this.timer = null;
    // The charts' width as the page last laid it out: read from the observer, never from
    // the page during a run, whose console changes at every slice.
    this.width = 0;
    new ResizeObserver(() => {
      const width = $('evening-bars').clientWidth;
      if (width === this.width) return;
      this.width = width;
      this.schedule();
    }).observe($('evening'));
    $('evening-numbers').addEventListener('toggle', () => this.render());
  }

  // A new run: the picture empty until its first numbers come.
  clear() {
    this.model = null;
    $('evening').hidden = false;
    $('evening').dataset.state = 'running';
    this.render();
  }

  show(model) {
    this.model = model;
    this.schedule(model !== null && model.ended);
  }

  // Labels and numbers again in the page's language.
  relabel() {
    this.render();
  }

  // A drawing at the next frame, or once `frame_ms` have passed since the last one.
  schedule(now = false) {
    if (this.timer !== null && !now) return;
    clearTimeout(this.timer);
    const wait = now ? 0 : Math.max(0, frame_ms - (performance.now() - this.drawn_at));
    this.timer = setTimeout(() => requestAnimationFrame(() => {
      this.timer = null;
      this.render();
    }), wait);
  }

  // Numbers as the page's language writes them; the formats made once for each.
  number(v, compact = false) {
    const language = this.language();
    if (this.formats_of !== language) {
      const locale = language === 'ja' ? 'ja-JP' : 'en-US';
      this.formats = {plain: new Intl.NumberFormat(locale, {useGrouping: false}),
                      compact: new Intl.NumberFormat(locale, {notation: 'compact', maximumFractionDigits: 1})};
      this.formats_of = language;
    }
    return (compact ? this.formats.compact : this.formats.plain).format(v);
  }

  signed(v) {
    const text = this.number(Math.abs(v), Math.abs(v) >= 10000);
    return v > 0 ? '+' + text : v < 0 ? '−' + text : text;
  }

  render() {
    this.drawn_at = performance.now();
    const m = this.model;
    const box = $('evening');
    if (box.hidden) return;
    box.dataset.state = !m || !m.ended ? 'running' : m.status === 0 ? 'ended' : 'stopped';
    box.dataset.band = m ? `${m.answered}/${m.counts.length}` : '';
    this.show_words(m);
    // A process that ended before its run (a letter zetpa does not know, a file it cannot
    // open) has no evening to draw: its words alone.
    const no_run = !!m && m.ended && !m.started;
    for (const figure of box.querySelectorAll('figure, details')) figure.hidden = no_run;
    if (no_run) return;
    const width = Math.max(200, this.width || 320);
    // As many of the latest bars as fit, in the chart and in its text alike.
    const shown = m ? m.bars.slice(-Math.max(10, Math.floor((width - bars_left - bars_right) / bar_step))) : [];
    $('evening-bars').replaceChildren(this.bars_chart(shown, width));
    $('evening-line').replaceChildren(this.line_chart(m, width));
    const chains = m && m.chains;
    $('evening-chains-figure').hidden = !chains;
    $('evening-chains').replaceChildren(...(chains ? [this.chains_chart(chains, width)] : []));
    this.show_numbers(m, shown);
  }

  // ---- words ----

  status_words(status) {
    if (status === 0) return this.label('evening_at_limit');
    if (status === 130) return this.label('evening_stopped', status);
    if (status === 1 || status === 2) return this.label('evening_not_run', status);
    return this.label('evening_ended', status);
  }

  show_words(m) {
    const state = $('evening-state'), count = $('evening-count');
    if (!m || !m.ended) {
      state.textContent = this.label('evening_running');
      count.textContent = m ? this.label('evening_so_far', this.number(m.jackpots), this.number(m.spins)) : '';
      return;
    }
    let words = this.status_words(m.status);
    const f = m.final;
    if (f) {
      words += ': ' + this.label('evening_so_far', this.number(f.jackpots), this.number(f.spins));
      if (f.above !== null) words += this.label('evening_above', f.above);
      if (f.standing !== null) words += this.label('evening_luckier', Math.round(f.standing * 100));
    }
    state.textContent = words;
    count.textContent = '';
  }

  // ---- the charts ----

  // The latest dry spells, each a bar of its jackpot's colour, as many as fit; under the
  // bars of jackpots in kakuhen a line, as the console underlines them.
  bars_chart(shown, W) {
    const H = 150, left = bars_left, right = bars_right, above = 8, below = 10;
    const plot_w = W - left - right, plot_h = H - above - below;
    const {top, ticks} = ticks_to(Math.max(100, ...shown.map((b) => b.dry)));
    const y = (v) => above + plot_h - (v / top) * plot_h;
    const latest = shown.length ? shown[shown.length - 1] : null;
    const svg = element('svg', {viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: 'img', class: 'display',
      'aria-label': this.label('evening_bars_title') + (latest ? '. ' + this.bar_words(latest) : ''),
      'aria-describedby': 'evening-numbers-body'});
    for (const t of ticks) {
      svg.append(element('line', {class: 'grid', x1: left, x2: W - right, y1: y(t), y2: y(t)}));
      svg.append(element('text', {x: left - 4, y: y(t) + 4, 'text-anchor': 'end'}, this.number(t, t >= 10000)));
    }
    const slot = plot_w / Math.max(shown.length, Math.floor(plot_w / bar_step));
    shown.forEach((b, i) => {
      const x = W - right - (shown.length - i) * slot;
      const bar = element('rect', {class: 'bar ' + b.kind, x: x + 0.5, width: Math.max(1, slot - 1.5),
                                   y: y(b.dry), height: Math.max(1, above + plot_h - y(b.dry))});
      bar.append(element('title', {}, this.bar_words(b)));
      svg.append(bar);
      if (b.kind !== 'normal')
        svg.append(element('rect', {class: 'underline ' + b.kind, x: x + 0.5, width: Math.max(1, slot - 1.5),
                                    y: above + plot_h + 3, height: 2}));
    });
    return svg;
  }

  bar_words(b) {
    return this.label('evening_bar', b.number, this.number(b.dry), this.label('kind_' + b.kind));
  }

  // The jackpots so far above or below a truly random machine's median, against the
  // spins, in its band from 5% to 95%.
  line_chart(m, W) {
    const H = 180, left = 48, right = 8, above = 10, below = 22;
    const plot_w = W - left - right, plot_h = H - above - below;
    const end = m ? Math.max(m.end, 1) : 100000;
    const band = m ? m.band : [];
    const line = m ? m.line : [];
    let most = 1;
    for (const b of band) most = Math.max(most, b.high - b.median, b.median - b.low);
    for (const p of line) most = Math.max(most, Math.abs(p.above));
    most = Math.max(most, 10);
    const {top} = ticks_to(most * 1.05);
    const x = (s) => left + (s / end) * plot_w;
    const y = (v) => above + plot_h / 2 - (v / top) * (plot_h / 2);
    const svg = element('svg', {viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: 'img', class: 'display',
      'aria-label': this.label('evening_line_title'), 'aria-describedby': 'evening-numbers-body'});
    if (band.length > 1) {
      const upper = band.map((b) => `${x(b.spins).toFixed(1)},${y(b.high - b.median).toFixed(1)}`);
      const lower = band.map((b) => `${x(b.spins).toFixed(1)},${y(b.low - b.median).toFixed(1)}`).reverse();
      svg.append(element('polygon', {class: 'band', points: [...upper, ...lower].join(' ')}));
    }
    for (const v of [top, -top])
      svg.append(element('line', {class: 'grid', x1: left, x2: W - right, y1: y(v), y2: y(v)}));
    svg.append(element('line', {class: 'median', x1: left, x2: W - right, y1: y(0), y2: y(0)}));
    for (const v of [top, 0, -top])
      svg.append(element('text', {x: left - 4, y: y(v) + 4, 'text-anchor': 'end'}, this.signed(v)));
    for (const [s, anchor] of [[0, 'start'], [end / 2, 'middle'], [end, 'end']])
      svg.append(element('text', {x: x(s), y: H - 6, 'text-anchor': anchor}, this.number(s, s >= 10000)));
    if (m && m.started && m.counts.length > 0 && band.length <= 1)
      svg.append(element('text', {x: left + plot_w / 2, y: y(0) - 8, 'text-anchor': 'middle', class: 'band-coming'},
                         this.label('evening_band_coming')));
    if (line.length > 1) {
      svg.append(element('polyline', {class: 'evening-line',
        points: line.map((p) => `${x(p.spins).toFixed(1)},${y(p.above).toFixed(1)}`).join(' ')}));
      const last = line[line.length - 1];
      svg.append(element('circle', {class: 'evening-end', cx: x(last.spins), cy: y(last.above), r: 3}));
    }
    return svg;
  }

  // The finished chains by length, from 3 on, as the final statistics count them.
  chains_chart(chains, W) {
    const H = 140, left = 40, right = 4, above = 8, below = 20;
    const plot_w = W - left - right, plot_h = H - above - below;
    const {top, ticks} = ticks_to(Math.max(1, ...chains.map((c) => c.count)));
    const slot = plot_w / Math.max(chains.length, 1);
    const y = (v) => above + plot_h - (v / top) * plot_h;
    const svg = element('svg', {viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: 'img', class: 'display',
      'aria-label': this.label('evening_chains_title'), 'aria-describedby': 'evening-numbers-body'});
    for (const t of ticks) {
      svg.append(element('line', {class: 'grid', x1: left, x2: W - right, y1: y(t), y2: y(t)}));
      svg.append(element('text', {x: left - 4, y: y(t) + 4, 'text-anchor': 'end'}, this.number(t, t >= 10000)));
    }
    const every = Math.ceil(chains.length / Math.max(1, Math.floor(plot_w / 28)));
    chains.forEach((c, i) => {
      const x = left + i * slot;
      const bar = element('rect', {class: 'bar chain', x: x + 0.5, width: Math.max(1, slot - 1.5),
                                   y: y(c.count), height: above + plot_h - y(c.count)});
      bar.append(element('title', {}, this.label('evening_chain', c.length, this.number(c.count))));
      svg.append(bar);
      const last = i === chains.length - 1;
      if (last || (i % every === 0 && chains.length - 1 - i >= every / 2))
        svg.append(element('text', {x: x + slot / 2, y: H - 6, 'text-anchor': 'middle'}, String(c.length)));
    });
    return svg;
  }

  // ---- the text alternative: the same numbers as tables ----

  // Made while the run goes only when they are open, at the end always.
  show_numbers(m, shown) {
    const body = $('evening-numbers-body');
    if (m && !m.ended && !$('evening-numbers').open) return;
    if (!m) {
      body.replaceChildren();
      return;
    }
    const parts = [];
    if (shown.length)
      parts.push(this.table(this.label('evening_bars_title'),
                            [this.label('evening_jackpot_no'), this.label('evening_dry'), this.label('evening_kind')],
                            shown.map((b) => [b.number, this.number(b.dry), this.label('kind_' + b.kind)])));
    const rows = this.band_rows(m);
    if (rows.length)
      parts.push(this.table(this.label('evening_line_title'),
                            [this.label('evening_spins'), this.label('evening_jackpots'), this.label('evening_median'),
                             this.label('evening_band_range')], rows));
    if (m.chains && m.chains.length)
      parts.push(this.table(this.label('evening_chains_title'),
                            [this.label('evening_chain_length'), this.label('evening_chain_count')],
                            m.chains.map((c) => [c.length, this.number(c.count)])));
    body.replaceChildren(...parts);
  }

  // The evening's line at about a quarter, half and three quarters of its way and at its
  // latest point, each beside the band there, as the chart draws them.
  band_rows(m) {
    const rows = [];
    const last = m.line[m.line.length - 1];
    const picks = new Set([0.25, 0.5, 0.75, 1].map((q) => m.line.findLast((p) => p.spins <= q * last.spins)));
    for (const p of picks) {
      if (!p || p.spins === 0) continue;
      const b = band_at(m.band, p.spins);
      if (!b) continue;
      rows.push([this.number(p.spins), this.number(p.jackpots), this.number(Math.round(b.median)),
                 `${this.number(Math.round(b.low))}–${this.number(Math.round(b.high))}`]);
    }
    return rows;
  }

  table(caption, heads, rows) {
    const t = table_of(heads, {caption});
    const tbody = t.createTBody();
    for (const r of rows) {
      const tr = tbody.insertRow();
      for (const cell of r) tr.insertCell().textContent = String(cell);
    }
    return t;
  }
}
