// One run of zetpa as the page sees it: a worker (run_worker.js) that runs the module's
// main with the arguments, as a process runs; what the console is to show comes back
// slice by slice, the files and the status at the end. The worker is ended with the run.

// A worker that has loaded the module and runs nothing yet, so that the next run starts
// without waiting for a worker and its module (some 40 ms): one at a time, made for the
// page's module when the page starts and again when a run ends.
let spare = null;  // {module_name, worker}

function loading_worker(module_name) {
  const worker = new Worker(new URL('run_worker.js', import.meta.url), {type: 'module'});
  worker.postMessage({type: 'load', module: module_name});
  return worker;
}

// Makes the spare worker for runs of `module_name`, unless there is one.
export function prepare_run(module_name) {
  if (spare && spare.module_name === module_name) return;
  if (spare) spare.worker.terminate();
  spare = {module_name, worker: loading_worker(module_name)};
}

function worker_for(module_name) {
  const taken = spare;
  spare = null;
  if (taken && taken.module_name === module_name) return taken.worker;
  if (taken) taken.worker.terminate();
  return loading_worker(module_name);
}

export class run_process {
  // `screen({replace, bytes, evening})` hears the bytes for the console, to be added to
  // what it shows or to replace it, and the picture of the evening so far; the worker
  // sends more once the page has drawn them (at its next frame). `exit({status, files,
  // screen, scroll_back, evening})` hears the end, once: the files as {name, blob, kept,
  // written}, standard output and standard error first; the console's last bytes (or
  // null), and the whole scroll-back to show after them (or null); the whole picture.
  constructor(module_name, args, {screen, exit}) {
    this.module_name = module_name;
    this.worker = worker_for(module_name);
    this.worker.onmessage = (event) => {
      const m = event.data;
      if (m.type === 'screen') {
        screen(m);
        requestAnimationFrame(() => this.worker && this.worker.postMessage({type: 'shown'}));
      } else if (m.type === 'exit') {
        this.end();
        exit(m);
      }
    };
    this.worker.postMessage({type: 'run', args});
  }

  // The page's Ctrl-C.
  stop() {
    if (this.worker) this.worker.postMessage({type: 'stop'});
  }

  end() {
    if (!this.worker) return;
    this.worker.terminate();
    this.worker = null;
    prepare_run(this.module_name);
  }
}
