// One run of zetpa as the page sees it: a worker (run_worker.js) that runs the module's
// main with the arguments, as a process runs; what it writes comes back slice by slice,
// its files and status at the end. The worker is ended with the run.

export class run_process {
  // `output(chunks)` hears each slice's [fd, bytes] writes to the console, in order;
  // `exit(status, files)` the end, once.
  constructor(module_name, args, {output, exit}) {
    this.worker = new Worker(new URL('run_worker.js', import.meta.url), {type: 'module'});
    this.worker.onmessage = (event) => {
      const m = event.data;
      if (m.type === 'output') {
        output(m.chunks);
      } else if (m.type === 'exit') {
        this.end();
        exit(m.status, m.files);
      }
    };
    this.worker.postMessage({type: 'run', module: module_name, args});
  }

  // The page's Ctrl-C.
  stop() {
    if (this.worker) this.worker.postMessage({type: 'stop'});
  }

  end() {
    if (this.worker) this.worker.terminate();
    this.worker = null;
  }
}
