// The page's state, owned by the controller: the language, the limits that the command
// line sets for the survey and the search, the run and its picture, the survey and the
// search under way, and the last survey's rows.

const csv_piece = 1 << 19;

export class store {
  constructor() {
    this.language = 'ja';
    this.refused_module = null;  // a module named by the address that the build did not make
    // What zetpa reads of the command line: the limits of a survey or a search, and the
    // seed that the survey ranks.
    this.limits = {spins: 100000, jackpots: -1, seed: 0};
    this.run = null;          // {process, fragment, command}: the run under way
    this.last_run = null;     // the run that ended last, with its files' {name, kept, written}
    this.evening = null;      // {picture, status, began}: the latest run's picture, its status at the end
    this.survey = null;       // {pool, limits, results, count, csv, lines, lines_size}: first
                              // seed -> {count, csv} of the stretches beyond the seeds done
                              // from 0 on, their count, and their CSV lines (as Blobs, and
                              // those not yet in one); their rows the page's module keeps
    this.last_survey = null;  // {count, limits, table, words}: the rows from seed 0 on (in the
                              // module), and the answer's words in each language asked for
    this.find = null;         // {pool, args, found}: the search under way
    this.last_find = null;    // {args, found}: the last search's zetpa-survey arguments,
                              // and {seed, command, args, link} of each seed it found
  }

  // The seeds of the survey under way done from 0 on, once the stretch from `first` is.
  // A stretch among those seeds (made again by the pool that took over from the shared
  // path) leaves them as they are. Their CSV lines go into the browser's blob store in
  // pieces of half a megabyte or more as they come in order, while the page has little to
  // do: a Blob of some 5 MB made at the end held the summary up by 5 to 15 ms.
  survey_stretch_done(first, count, csv) {
    const s = this.survey;
    if (first < s.count) return;
    s.results.set(first, {count, csv});
    while (s.results.has(s.count)) {
      const r = s.results.get(s.count);
      s.results.delete(s.count);
      s.lines.push(r.csv);
      s.lines_size += r.csv.length;
      s.count += r.count;
    }
    if (s.lines_size >= csv_piece) {
      s.csv.push(new Blob(s.lines));
      s.lines = [];
      s.lines_size = 0;
    }
  }

  // The CSV lines of the seeds done from 0 on, in order, as parts of a Blob.
  survey_csv() {
    const s = this.survey;
    return [...s.csv, ...s.lines];
  }
}
