// Stretches of seeds made by a worker per core, in seed order of hand-out; the results
// come back in any order and are kept by their first seed.

export const survey_seeds = 65536;
export const seeds_per_job = 256;

// A worker per core, as zetpa-survey has a thread per core.
export function pool_workers() {
  return Math.max(1, Math.min(navigator.hardwareConcurrency || 4, 32));
}

export class survey_pool {
  // `job(first, count)` is the message for a stretch; `done(message)` hears each result;
  // `end()` is called once, after the last result or at a stop; `code` is the module's
  // WebAssembly compiled, which the workers then need not fetch and compile.
  constructor(module_name, {job, done, end}, code = null) {
    this.code = code;
    this.workers = [];
    this.next = 0;
    this.job = job;
    this.done = done;
    this.on_end = end;
    this.running = 0;
    for (let i = 0; i < pool_workers(); ++i) {
      const w = new Worker(new URL('survey_worker.js', import.meta.url), {type: 'module'});
      w.onmessage = (event) => {
        --this.running;
        this.done(event.data);
        this.hand_out(w);
      };
      this.workers.push(w);
    }
    this.module_name = module_name;
    for (const w of this.workers) this.hand_out(w);
  }

  hand_out(w) {
    if (this.next >= survey_seeds || this.stopped) {
      if (this.running === 0 && !this.finished) {
        this.finished = true;
        this.stop();
        this.on_end();
      }
      return;
    }
    const first = this.next;
    const count = Math.min(seeds_per_job, survey_seeds - first);
    this.next += count;
    ++this.running;
    w.postMessage({module: this.module_name, code: this.code, ...this.job(first, count)});
  }

  // No more stretches are handed out; those under way are dropped with their workers.
  stop() {
    this.stopped = true;
    for (const w of this.workers) w.terminate();
    this.workers = [];
    if (!this.finished) {
      this.finished = true;
      this.on_end();
    }
  }
}
