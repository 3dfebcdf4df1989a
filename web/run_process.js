// One run of zetpa as the page sees it: a worker (run_worker.js) that runs the module's
// main with the arguments, as a process runs; what the console is to show comes back
// slice by slice, the files and the status at the end. The worker is ended with the run.

export class run_process {
  // `screen({replace, bytes, evening})` hears the bytes for the console, to be added to
  // what it shows or to replace it, and the picture of the evening so far; the worker
  // sends more once the page has drawn them (at its next frame). `exit({status, files,
  // screen, scroll_back, evening})` hears the end, once: the files as {name, blob, kept,
  // written}, standard output and standard error first; the console's last bytes (or
  // null), and the whole scroll-back to show after them (or null); the whole picture.
  constructor(module_name, args, {screen, exit}) {
    this.worker = new Worker(new URL('run_worker.js', import.meta.url), {type: 'module'});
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
