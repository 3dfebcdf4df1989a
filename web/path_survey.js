// The survey on the shared path, as zetpa-survey makes it where the path costs less than
// the runs made whole: a worker per core walks stretches of the path, each into bytes of
// its own (the page's workers share no memory), and hands them to one more worker, which
// joins them into the path (some 260 MiB of its memory) and makes every seed's row from
// it, a job of seeds at a time. The joining worker, idle while the path is walked, first
// makes the jobs that go ahead (the theory's parts). Should the path not close, the runs
// are made whole as without it.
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
    this.ahead_back = 0;  // the joiner makes them in turn, so these are the first ones
    this.joiner = this.worker((m) => this.from_joiner(m));
    for (const message of ahead) this.joiner.postMessage(message);
    this.walkers = [];
    for (let i = 0; i < pool_workers(); ++i) {
      const w = this.worker((m) => {
        // Straight on to the joiner, the bytes moved rather than copied.
        this.joiner.postMessage({type: 'put', stretch: m.stretch, bytes: m.bytes}, [m.bytes.buffer]);
        walked(++this.walked, stretches);
        if (this.walked === stretches) this.close_path();
        else this.hand_out(w);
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

  hand_out(w) {
    if (this.next >= this.stretches || this.stopped) return;
    w.postMessage({type: 'walk', stretch: this.next++});
  }

  // Every stretch walked: the walkers' memory goes back, the joiner joins the path.
  close_path() {
    for (const w of this.walkers) w.terminate();
    this.walkers = [];
    this.joiner.postMessage({type: 'close'});
  }

  from_joiner(m) {
    if (this.stopped) return;
    if (m.type === 'theory') {
      ++this.ahead_back;
      this.callbacks.done(m);
      return;
    }
    if (m.type === 'refused') {
      this.refused = true;
    } else if (m.type === 'closed') {
      if (m.ok && !this.refused) this.rows_from_path();
      else this.rows_made_whole();
    } else if (m.type === 'rows') {
      this.callbacks.done(m);
      this.rows_done += m.count;
      if (this.rows_done === survey_seeds) this.finish();
    }
  }

  rows_from_path() {
    for (let first = 0; first < survey_seeds; first += seeds_per_path_job) {
      const count = Math.min(seeds_per_path_job, survey_seeds - first);
      this.joiner.postMessage({type: 'path_rows', limits: this.limits, first, count});
    }
  }

  rows_made_whole() {
    if (this.pool || this.stopped) return;
    for (const w of this.walkers) w.terminate();
    this.walkers = [];
    this.joiner.terminate();
    this.pool = new survey_pool(this.module_name, this.callbacks, this.code,
                                this.ahead.slice(this.ahead_back));
  }

  finish() {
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
    for (const w of this.walkers) w.terminate();
    this.walkers = [];
    this.finish();
  }
}
