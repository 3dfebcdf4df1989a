// The colour sequences that zetpa writes (ESC [ n ; ... m, Select Graphic Rendition) as a
// style of text: 0 resets, 4 underlines, 30-37 and 40-47 pick colours; the rest is ignored,
// as the DOS console ignores it.

export const plain_style = Object.freeze({fg: null, bg: null, underline: false});

// The style after the sequence whose parameters are `parameters` ("32;4"; "" is 0).
export function select(style, parameters) {
  let s = {...style};
  for (const p of (parameters === '' ? '0' : parameters).split(';').map(Number)) {
    if (p === 0) s = {...plain_style};
    else if (p === 4) s.underline = true;
    else if (p >= 30 && p <= 37) s.fg = p - 30;
    else if (p >= 40 && p <= 47) s.bg = p - 40;
  }
  return s;
}

// The sequence that sets `style` from the plain one; empty for the plain style itself.
export function sequence(style) {
  const p = [];
  if (style.underline) p.push(4);
  if (style.fg !== null) p.push(30 + style.fg);
  if (style.bg !== null) p.push(40 + style.bg);
  return p.length ? `\x1b[${p.join(';')}m` : '';
}
