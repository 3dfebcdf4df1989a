// The survey on the shared path, as zetpa-survey makes it where the path costs less than
// the runs made whole: a worker per core walks stretches of the path, each into bytes of
// its own (the page's workers share no memory), and hands them to one more worker, which
// joins them into the path as they come (some 260 MiB of its memory) and then makes every
// seed's row from it, a job of seeds at a time. The walkers, once the stretches run out,
// make each job's starts of the seeds' runs, which need no path, for the joiner's rows,
// and then the jobs that go ahead (the theory's parts), whose results are wanted only
// with the last row; the joiner reads the rows off the path, and the walkers walk their
// ends (which need no path either) for the draws and make their CSV lines. Should the
// path not close, the runs are made whole as without it.
import {survey_pool, survey_seeds, pool_workers, survey_worker} from './survey_pool.js';

const seeds_per_path_job = 2048;

export class path_survey {
  // `job(first, count)`, `done(message)`, `end()`, `code` and `ahead` as for survey_pool:
  // should the path be given up, the jobs ahead not yet back go ahead of the pool's
  // stretches. `walked(count, of)` hears of each stretch walked; `limits` the survey's.
  constructor(module_name, stretches, limits, {job, done, end, walked}, code = null, ahead = []) {
    this.module_name = module_name;
    this.code = code;
    this.limits = limits;
    this.callbacks = {job, done, end};
    this.stretches = stretches;
    this.next = 0;
    this.walked = 0;
    this.rows_done = 0;
    this.ahead = ahead;
    this.ahead_left = [...ahead];  // not yet handed out
    this.ahead_back = new Set();   // their parts
    this.start_jobs = [];          // of the seeds' starts, not yet handed out
    for (let first = 0; first < survey_seeds; first += seeds_per_path_job)
      this.start_jobs.push({first, count: Math.min(seeds_per_path_job, survey_seeds - first)});
    this.starts = [];              // the starts back, their rows not yet asked for
    this.closed = false;
    this.unended = [];             // rows from the joiner, their ends not yet handed out
    this.idle = [];                // walkers with nothing to do for now
    this.joiner = this.worker((m) => this.from_joiner(m));
    this.walkers = [];
    for (let i = 0; i < pool_workers(); ++i) {
      const w = this.worker((m) => {
        if (this.stopped) return;
        if (m.type === 'theory') {
          this.ahead_back.add(m.part);
          this.callbacks.done(m);
          this.finish_when_done();
        } else if (m.type === 'starts') {
          this.starts.push(m);
          if (this.closed) this.rows_from_path();
        } else if (m.type === 'rows') {
          this.rows_back(m);
        } else {
          // Straight on to the joiner, the bytes moved rather than copied.
          this.joiner.postMessage({type: 'put', stretch: m.stretch, bytes: m.bytes}, [m.bytes.buffer]);
          walked(++this.walked, stretches);
          if (this.walked === stretches) this.joiner.postMessage({type: 'close'});
        }
        this.hand_out(w);
      });
      this.walkers.push(w);
    }
    for (const w of this.walkers) this.hand_out(w);
  }

  // A worker that fails (its module out of memory, say) gives the path up: the runs are
  // then made whole, as zetpa-survey makes them when the path's records do not fit.
  worker(heard) {
    const w = survey_worker(this.module_name, this.code);
    w.onmessage = (event) => heard(event.data);
    w.onerror = () => this.rows_made_whole();
    return w;
  }

  // A walker's next job: a stretch, else the seeds' starts, else a job that goes ahead;
  // with none left, its memory goes back.
  hand_out(w) {
    if (this.stopped) return;
    if (this.next < this.stretches) {
      w.postMessage({type: 'walk', stretch: this.next++});
    } else if (this.start_jobs.length) {
      w.postMessage({type: 'starts', limits: this.limits, ...this.start_jobs.shift()});
    } else if (this.ahead_left.length) {
      w.postMessage(this.ahead_left.shift());
    } else if (this.unended.length) {
      const {first, count, rows, ends} = this.unended.shift();
      w.postMessage({type: 'end_rows', first, count, rows, ends}, [rows.buffer, ends.buffer]);
    } else {
      this.idle.push(w);
    }
  }

  rows_back(m) {
    this.callbacks.done(m);
    this.rows_done += m.count;
    this.finish_when_done();
  }

  from_joiner(m) {
    if (this.stopped) return;
    if (m.type === 'refused') {
      this.refused = true;
    } else if (m.type === 'closed') {
      if (m.ok && !this.refused) {
        this.closed = true;
        this.rows_from_path();
      } else {
        this.rows_made_whole();
      }
    } else if (m.type === 'unended') {
      this.unended.push(m);
      if (this.idle.length) this.hand_out(this.idle.shift());
    }
  }

  // The last result, of either kind: every row, and every job that went ahead.
  finish_when_done() {
    if (this.rows_done === survey_seeds && this.ahead_back.size === this.ahead.length) this.finish();
  }

  // The rows of the jobs whose starts are back, the starts moved to the joiner.
  rows_from_path() {
    for (const {first, count, bytes} of this.starts)
      this.joiner.postMessage({type: 'path_rows', limits: this.limits, first, count, starts: bytes}, [bytes.buffer]);
    this.starts = [];
  }

  rows_made_whole() {
    if (this.pool || this.stopped) return;
    for (const w of this.walkers) w.terminate();
    this.walkers = [];
    this.joiner.terminate();
    this.pool = new survey_pool(this.module_name, this.callbacks, this.code,
                                this.ahead.filter((m) => !this.ahead_back.has(m.part)));
  }

  finish() {
    for (const w of this.walkers) w.terminate();
    this.walkers = [];
    this.idle = [];
    this.joiner.terminate();
    if (!this.finished) {
      this.finished = true;
      this.callbacks.end();
    }
  }

  // No more work is handed out; what is under way is dropped with its workers.
  stop() {
    if (this.pool) {
      this.pool.stop();
      return;
    }
    this.stopped = true;
    this.finish();
  }
}
