// Histograms as SVG: the runs counted in bins of a round width, the marked run's value as
// a red line with its label in a band of its own above the bars, and the counts a truly
// random machine would give as a curve when known. Drawn at the width they are shown at,
// so that their text is the page's size and their axes' numbers fit inside them.

const svg_ns = 'http://www.w3.org/2000/svg';
const char_px = 6.6;  // a digit of the charts' 11-pixel text, a little over

// 1, 2 or 5 times a power of ten: the narrowest width that needs at most `most` bins.
export function bin_width(low, high, most) {
  for (let power = 1; ; power *= 10)
    for (const step of [1, 2, 5])
      if (Math.floor(high / (step * power)) - Math.floor(low / (step * power)) + 1 <= most)
        return step * power;
}

// An SVG element with `attributes`, and `text` inside it when given.
export function element(name, attributes, text) {
  const e = document.createElementNS(svg_ns, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// The runs' values: `range`, their {low, high}, and `count_in_bins(first, width, bins)`,
// how many fall in each of `bins` bins of `width` from `first` on (the module counts
// them: some 65536 values). `marked`: the value marked, or null, with `marked_label` to
// say it. `expected(low, high)`: the expected count of runs with a value from low to high,
// or null. `W`: the width in pixels.
export function histogram(title, range, count_in_bins, marked, marked_label, expected, W = 520) {
  let {low, high} = range;
  // The marked run may be one the survey did not get to: its bin is drawn too.
  if (marked !== null && marked !== undefined) {
    low = Math.min(low, marked);
    high = Math.max(high, marked);
  }
  const width = bin_width(low, high, Math.max(8, Math.min(40, Math.floor(W / 12))));
  const first = Math.floor(low / width) * width;
  const bins = Math.floor(high / width) - Math.floor(low / width) + 1;
  const counts = count_in_bins(first, width, bins);
  const theory = expected ? counts.map((_, i) => expected(first + i * width, first + (i + 1) * width - 1)) : null;
  const top = Math.max(...counts, ...(theory || [0]));

  const H = 260, right = 8, above = 26, below = 22;
  const left = Math.ceil(String(top).length * char_px) + 10;
  const plot_w = W - left - right, plot_h = H - above - below;
  const x = (v) => left + ((v - first) / (bins * width)) * plot_w;
  const y = (c) => above + plot_h - (c / top) * plot_h;
  const svg = element('svg', {viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: 'img', 'aria-label': title});
  counts.forEach((c, i) => {
    const bar = element('rect', {class: 'bar', x: x(first + i * width) + 0.5, y: y(c),
                                  width: Math.max(1, plot_w / bins - 1), height: above + plot_h - y(c)});
    bar.append(element('title', {}, `${first + i * width}${width > 1 ? '–' + (first + (i + 1) * width - 1) : ''}: ${c}`));
    svg.append(bar);
  });
  if (theory) {
    const points = theory.map((c, i) => `${x(first + (i + 0.5) * width).toFixed(1)},${y(c).toFixed(1)}`);
    svg.append(element('polyline', {class: 'theory', points: points.join(' ')}));
  }
  svg.append(element('line', {x1: left, y1: above + plot_h, x2: W - right, y2: above + plot_h, class: 'axis'}));
  svg.append(element('line', {x1: left, y1: above, x2: left, y2: above + plot_h, class: 'axis'}));
  svg.append(element('text', {x: left - 4, y: above + 4, 'text-anchor': 'end'}, String(top)));
  svg.append(element('text', {x: left - 4, y: above + plot_h, 'text-anchor': 'end'}, '0'));
  // The axis's first and last values inside the chart, the middle one where it has room.
  const ends = [[first, 'start'], [first + bins * width, 'end']];
  const middle = first + Math.round(bins / 2) * width;
  const room = plot_w / 2 - (String(first + bins * width).length + String(middle).length) * char_px / 2;
  for (const [v, anchor] of room > 8 ? [ends[0], [middle, 'middle'], ends[1]] : ends)
    svg.append(element('text', {x: x(v), y: H - 6, 'text-anchor': anchor}, String(v)));
  if (marked !== null && marked !== undefined) {
    const mx = x(marked + 0.5);  // at the value itself, in its bin
    svg.append(element('line', {class: 'mark', x1: mx, y1: above - 6, x2: mx, y2: above + plot_h}));
    // Above the bars, on the side of the line that has room.
    const on_left = mx > left + plot_w / 2;
    svg.append(element('text', {x: on_left ? mx - 4 : mx + 4, y: above - 10, class: 'mark-label',
                                'text-anchor': on_left ? 'end' : 'start'}, marked_label));
  }
  return svg;
}
