// Histograms as SVG: the runs counted in bins of a round width, the marked run's value as
// a red line, and the counts a truly random machine would give as a curve when known.

const svg_ns = 'http://www.w3.org/2000/svg';

// 1, 2 or 5 times a power of ten: the narrowest width that needs at most `most` bins.
export function bin_width(low, high, most) {
  for (let power = 1; ; power *= 10)
    for (const step of [1, 2, 5])
      if (Math.floor(high / (step * power)) - Math.floor(low / (step * power)) + 1 <= most)
        return step * power;
}

function element(name, attributes, text) {
  const e = document.createElementNS(svg_ns, name);
  for (const [k, v] of Object.entries(attributes)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// `values`: one number per run. `expected(low, high)`: the expected count of runs with a
// value from low to high, or null.
export function histogram(title, values, marked, marked_label, expected) {
  let low = Infinity, high = -Infinity;
  for (const v of values) {
    if (v < low) low = v;
    if (v > high) high = v;
  }
  // The marked run may be one the survey did not get to: its bin is drawn too.
  if (marked !== null && marked !== undefined) {
    low = Math.min(low, marked);
    high = Math.max(high, marked);
  }
  const width = bin_width(low, high, 40);
  const first = Math.floor(low / width) * width;
  const bins = Math.floor(high / width) - Math.floor(low / width) + 1;
  const counts = new Array(bins).fill(0);
  for (const v of values) ++counts[Math.floor((v - first) / width)];
  const theory = expected ? counts.map((_, i) => expected(first + i * width, first + (i + 1) * width - 1)) : null;
  const top = Math.max(...counts, ...(theory || [0]));

  const W = 520, H = 260, left = 48, right = 10, above = 24, below = 36;
  const plot_w = W - left - right, plot_h = H - above - below;
  const x = (v) => left + ((v - first) / (bins * width)) * plot_w;
  const y = (c) => above + plot_h - (c / top) * plot_h;
  const svg = element('svg', {viewBox: `0 0 ${W} ${H}`, role: 'img', 'aria-label': title});
  svg.append(element('text', {x: left, y: 14}, title));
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
  svg.append(element('line', {x1: left, y1: above + plot_h, x2: W - right, y2: above + plot_h, stroke: 'currentColor'}));
  svg.append(element('line', {x1: left, y1: above, x2: left, y2: above + plot_h, stroke: 'currentColor'}));
  svg.append(element('text', {x: left - 4, y: above + 4, 'text-anchor': 'end'}, String(top)));
  svg.append(element('text', {x: left - 4, y: above + plot_h, 'text-anchor': 'end'}, '0'));
  for (const v of [first, first + Math.round(bins / 2) * width, first + bins * width])
    svg.append(element('text', {x: x(v), y: H - below + 16, 'text-anchor': 'middle'}, String(v)));
  if (marked !== null && marked !== undefined) {
    const mx = x(marked + 0.5 * width);
    svg.append(element('line', {class: 'mark', x1: mx, y1: above, x2: mx, y2: above + plot_h}));
    svg.append(element('text', {x: Math.min(mx + 4, W - 120), y: above + 12, class: 'mark-label'}, marked_label));
  }
  return svg;
}
