// zetpa's command line in the page: typed text into arguments (split at blanks, as a DOS
// command line is), the controls made from what zetpa reads in them (the module reads
// them: wasm.js) and back, and the arguments as the address's fragment.

export function split(text) {
  return text.split(/[ \t\r\n]+/).filter((a) => a !== '');
}

// A NUL: no command line can hold one (an argument ends at it).
export function holds_nul(args) {
  return args.some((a) => a.includes('\0'));
}

// The clock as zetpa reads it: seconds since 1970, in 32 bits.
export function clock_seed() {
  return Math.floor(Date.now() / 1000) | 0;
}

// A run that no limit ends: a spin limit of 0 or below and no jackpot limit.
export function endless(options) {
  return !options.unknown && options.spins <= 0 && options.jackpots < 0;
}

// A blank between a number and its letter: "-n 5000" is a bare -n (a limit of 0) and
// a log file named 5000. The first such place, or null.
export function split_number(args) {
  for (let i = 0; i + 1 < args.length; ++i) {
    if (/^[-/][nws]$/.test(args[i]) && /^[+-]?[0-9]/.test(args[i + 1]))
      return {letter: args[i], number: args[i + 1]};
    if (!/^[-/]/.test(args[i])) break;  // the log file's name ends the options
  }
  return null;
}

// The arguments that the controls' choices make, in a fixed order.
export function from_controls(c) {
  const args = [];
  if (c.plain) args.push('-p');
  if (c.limit_kind === 'jackpots') args.push('-w' + c.limit);
  else args.push('-n' + c.limit);
  if (!c.clock) args.push('-s' + c.seed);
  const to_file = c.statistics === 'file';
  if (c.layout === 'table') args.push('-l');
  if (c.layout === 'brief') args.push(to_file ? '-B' : '-b');
  else if (c.statistics === 'screen') args.push('-t');
  else if (to_file) args.push('-T');
  if (c.layout === 'list' && c.count) args.push('-m');
  if (c.layout === 'list' && c.average) args.push('-i');
  if (c.log_file !== '') args.push(split(c.log_file)[0]);
  return args;
}

// The controls' choices that show what zetpa makes of a command line.
export function to_controls(o, clock) {
  const by_jackpots = o.jackpots >= 0 && o.spins === -1;
  return {
    plain: !!o.plain,
    limit_kind: by_jackpots ? 'jackpots' : 'spins',
    limit: by_jackpots ? o.jackpots : o.spins,
    clock,
    seed: o.seed,
    layout: o.table ? 'table' : o.brief ? 'brief' : 'list',
    count: !!o.count,
    average: !!o.average,
    statistics: o.info > 0 ? 'file' : o.report ? 'screen' : 'none',
    log_file: o.log === null ? '' : o.log,
  };
}

// The fragment of a run's link: the arguments separated by single blanks, URL-encoded.
export function to_fragment(args) {
  return '#' + encodeURIComponent(args.join(' '));
}

// The arguments of a link's fragment as {args}, or {bad: text} for a fragment that is no
// URL encoding; null for none.
export function from_fragment(fragment) {
  const text = fragment.replace(/^#/, '');
  if (text === '') return null;
  try {
    return {args: split(decodeURIComponent(text))};
  } catch (e) {
    return {bad: text};
  }
}

// zetpa-survey's options for a survey's limits (zetpa's, as the command line sets them):
// -w after -n drops the spin limit, as --jackpots alone does.
export function survey_args(limits) {
  const args = [];
  if (limits.jackpots >= 0) args.push('--jackpots', String(limits.jackpots));
  if (limits.jackpots < 0 || limits.spins !== -1) args.push('--spins', String(limits.spins));
  return args;
}

// The dry spells typed for a search as zetpa-survey's --find takes them: separated by
// commas, where the page's field also takes blanks.
export function find_value(typed) {
  return typed.trim().replace(/[ \t]*,[ \t]*|[ \t]+/g, ',');
}

// zetpa's options for a survey's limits, as each of its runs is made.
export function limit_args(limits) {
  const args = [];
  if (limits.jackpots >= 0) args.push('-w' + limits.jackpots);
  if (limits.jackpots < 0 || limits.spins !== -1) args.push('-n' + limits.spins);
  return args.join(' ');
}
