// The page's state, owned by the controller: the language, the limits that the command
// line sets for the survey and the search, the run and its picture, the survey and the
// search under way, and the last survey's rows.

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
    this.survey = null;       // {pool, limits, results}: first seed -> {count, records}
    this.last_survey = null;  // {records, count, limits, table, words}: the rows from seed 0 on,
                              // and the answer's words in each language asked for
    this.find = null;         // {pool, args, found}: the search under way
    this.last_find = null;    // {args, found}: the last search's zetpa-survey arguments,
                              // and {seed, command, args, link} of each seed it found
  }

  // The rows of the survey under way of the seeds from 0 on that are all done, in order.
  survey_rows() {
    const results = this.survey.results;
    let records = '', count = 0;
    while (results.has(count)) {
      const r = results.get(count);
      records += r.records;
      count += r.count;
    }
    return {records, count};
  }
}
