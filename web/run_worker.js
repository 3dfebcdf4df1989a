// One run of zetpa in a worker: the page sends the module's name and the arguments, the
// worker runs zetpa's main in the module. At the end of a slice of the run it sends the
// page what its console is to show (the last lines, run_output.js) with the picture of the
// evening so far, and at the end the files the run wrote, each kept whole up to a cap, the
// exit status and the whole picture. A "stop" message is the page's Ctrl-C. One worker
// makes one run, as one process does: the page ends it afterwards. The page may have the
// module loaded ahead of the run ("load"), so that the run starts at once.
import {load_module} from './wasm.js';
import {console_tail, kept_file, screen_budget} from './run_output.js';

let loading = null;             // the module loading, from the first message
let calls = null;
let stop_asked = false;         // a Stop that came while the module loaded
const screen = new console_tail();
let screen_wanted = true;       // the page has drawn what it was given last
const standard = new Map([[1, new kept_file()], [2, new kept_file()]]);
const files = new Map();        // name -> kept_file
const open_files = new Map();   // descriptor -> name
let next_descriptor = 3;

// The console's news at the end of a slice, when the page has drawn the last: a page
// that draws slower than the run writes is given the latest lines, never a queue.
function send_screen() {
  if (!screen_wanted) return;
  const shown = screen.take(screen_budget);
  if (!shown) return;
  screen_wanted = false;
  postMessage({type: 'screen', ...shown, evening: calls.evening()}, [shown.bytes.buffer]);
}

// The folder a run writes in is empty and has no subfolders: a name with a folder in it
// cannot be created, as in an empty folder on a disk.
function file_name(name) {
  const plain = name.replace(/^(\.\/)+/, '');
  if (plain === '' || plain === '.' || plain === '..' || /[\/\\]/.test(plain)) return null;
  return plain;
}

function saved(name, file) {
  return {name, blob: file.blob(), kept: file.kept, written: file.written};
}

const hooks = {
  printErr: (text) => console.warn(text),
  zetpa_write(fd, bytes) {
    const console_stream = standard.get(fd);
    if (console_stream) {
      console_stream.write(bytes);
      screen.write(bytes);
      return;
    }
    const name = open_files.get(fd);
    if (name !== undefined) files.get(name).write(bytes);
  },
  zetpa_open(name, emptied) {
    const plain = file_name(name);
    if (plain === null) return -1;
    if (!files.has(plain)) files.set(plain, new kept_file());
    else if (emptied) files.get(plain).empty();
    const fd = next_descriptor++;
    open_files.set(fd, plain);
    return fd;
  },
  zetpa_empty(fd) {
    const name = open_files.get(fd);
    if (name === undefined) return false;
    files.get(name).empty();
    return true;
  },
  zetpa_same_file(a, b) {
    const name = open_files.get(a);
    return name !== undefined && name === open_files.get(b);
  },
  zetpa_close(fd) { open_files.delete(fd); },
  zetpa_end_slice: send_screen,
  // The end: the console's last lines (as many as the page draws at once, and then the
  // scroll-back whole), the files and the status.
  zetpa_exit(status) {
    const last = screen.take(screen_budget);
    const scroll_back = screen.whole();
    postMessage({type: 'exit', status, screen: last, scroll_back, evening: calls.evening(),
                 files: [saved('stdout.txt', standard.get(1)), saved('stderr.txt', standard.get(2)),
                         ...[...files].map(([name, file]) => saved(name, file))]});
  },
};

// A Stop before the run has begun is a Ctrl-C before zetpa has asked for interrupts: the
// module ends its process at once, as SIGINT's default action does.
onmessage = async (event) => {
  const message = event.data;
  if (message.type === 'load') {
    loading ||= load_module(message.module, hooks);
  } else if (message.type === 'run') {
    calls = await loading;
    if (stop_asked) calls.interrupt();
    else calls.main(message.args);
  } else if (message.type === 'shown') {
    screen_wanted = true;
  } else if (message.type === 'stop') {
    if (calls) calls.interrupt();
    else stop_asked = true;
  }
};
