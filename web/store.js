// The page's state, owned by the controller: the language, the limits that the command
// line sets for the survey and the search, the run, the survey and the search under way,
// and the last survey's rows.

export class store {
  constructor() {
    this.language = 'ja';
    this.refused_module = null;  // a module named by the address that the build did not make
    // What zetpa reads of the command line: the limits of a survey or a search, and the
    // seed that the survey ranks.
    this.limits = {spins: 100000, jackpots: -1, seed: 0};
    this.run = null;          // {process, stdout, stderr}: the bytes written so far
    this.survey = null;       // {pool, limits, results}: first seed -> {count, text}
    this.last_survey = null;  // {text, count, limits}: the rows from seed 0 on
    this.find = null;         // {pool, found}
  }

  // The rows of the survey under way of the seeds from 0 on that are all done, in order.
  survey_rows() {
    const results = this.survey.results;
    let text = '', count = 0;
    while (results.has(count)) {
      const r = results.get(count);
      text += r.text;
      count += r.count;
    }
    return {text, count};
  }
}
