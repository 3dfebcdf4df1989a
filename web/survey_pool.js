// Stretches of seeds made by a worker per core, in seed order of hand-out; the results
// come back in any order and are kept by their first seed. Jobs of another kind (the
// theory's parts) may go ahead of the stretches.

export const survey_seeds = 65536;
export const seeds_per_job = 256;

// A worker per core, as zetpa-survey has a thread per core.
export function pool_workers() {
  return Math.max(1, Math.min(navigator.hardwareConcurrency || 4, 32));
}

// A worker of the survey, loading the module `module_name` from `code` (its WebAssembly
// compiled, or null) at once, before its first job.
export function survey_worker(module_name, code) {
  const w = new Worker(new URL('survey_worker.js', import.meta.url), {type: 'module'});
  w.postMessage({type: 'load', module: module_name, code});
  return w;
}

export class survey_pool {
  // `job(first, count)` is the message for a stretch; `done(message)` hears each result;
  // `end()` is called once, after the last result or at a stop; `code` is the module's
  // WebAssembly compiled, which the workers then need not fetch and compile. `ahead`: the
  // messages of jobs handed out before the stretches; the last result is the last of
  // either kind. A stop drops both kinds alike.
  constructor(module_name, {job, done, end}, code = null, ahead = []) {
    this.workers = [];
    this.next = 0;
    this.job = job;
    this.done = done;
    this.on_end = end;
    this.ahead = [...ahead];
    this.running = 0;
    for (let i = 0; i < pool_workers(); ++i) {
      const w = survey_worker(module_name, code);
      w.onmessage = (event) => {
        if (!this.workers.includes(w)) return;  // one dropped by a stop, whose answer came late
        --this.running;
        this.done(event.data);
        this.hand_out(w);
      };
      this.workers.push(w);
    }
    for (const w of this.workers) this.hand_out(w);
  }

  hand_out(w) {
    if (this.stopped || (this.next >= survey_seeds && this.ahead.length === 0)) {
      if (this.running === 0 && !this.finished) {
        this.finished = true;
        this.stop();
        this.on_end();
      }
      return;
    }
    ++this.running;
    if (this.ahead.length) {
      w.postMessage(this.ahead.shift());
      return;
    }
    const first = this.next;
    const count = Math.min(seeds_per_job, survey_seeds - first);
    this.next += count;
    w.postMessage(this.job(first, count));
  }

  // No more jobs are handed out; those under way are dropped with their workers.
  stop() {
    this.stopped = true;
    this.ahead = [];
    for (const w of this.workers) w.terminate();
    this.workers = [];
    this.running = 0;
    if (!this.finished) {
      this.finished = true;
      this.on_end();
    }
  }
}
