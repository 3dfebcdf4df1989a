// One run of zetpa in a worker: the page sends the module's name and the arguments, the
// worker runs zetpa's main in the module and sends back, slice by slice, what it wrote to
// standard output and standard error, in the order written; at the end the files and the
// exit status. A "stop" message is the page's Ctrl-C. One worker makes one run, as one
// process does: the page ends it afterwards.
import {load_module} from './wasm.js';

let calls = null;
let console_chunks = [];        // [fd, bytes] in the order written
const files = new Map();        // name -> array of byte chunks
const open_files = new Map();   // descriptor -> name
let next_descriptor = 3;

function send_output() {
  if (console_chunks.length === 0) return;
  const chunks = console_chunks;
  console_chunks = [];
  postMessage({type: 'output', chunks}, chunks.map(([, bytes]) => bytes.buffer));
}

// The folder a run writes in is empty and has no subfolders: a name with a folder in it
// cannot be created, as in an empty folder on a disk.
function file_name(name) {
  const plain = name.replace(/^(\.\/)+/, '');
  if (plain === '' || plain === '.' || plain === '..' || /[\/\\]/.test(plain)) return null;
  return plain;
}

const hooks = {
  printErr: (text) => console.warn(text),
  zetpa_write(fd, bytes) {
    if (fd === 1 || fd === 2) {
      console_chunks.push([fd, bytes]);
      return;
    }
    const name = open_files.get(fd);
    if (name !== undefined) files.get(name).push(bytes);
  },
  zetpa_open(name, emptied) {
    const plain = file_name(name);
    if (plain === null) return -1;
    if (emptied || !files.has(plain)) files.set(plain, []);  // created, or emptied
    const fd = next_descriptor++;
    open_files.set(fd, plain);
    return fd;
  },
  zetpa_empty(fd) {
    const name = open_files.get(fd);
    if (name === undefined) return false;
    files.set(name, []);
    return true;
  },
  zetpa_same_file(a, b) {
    const name = open_files.get(a);
    return name !== undefined && name === open_files.get(b);
  },
  zetpa_close(fd) { open_files.delete(fd); },
  zetpa_end_slice: send_output,
  zetpa_exit(status) {
    send_output();
    const saved = [];
    for (const [name, chunks] of files) saved.push({name, bytes: new Blob(chunks)});
    postMessage({type: 'exit', status, files: saved});
  },
};

onmessage = async (event) => {
  const message = event.data;
  if (message.type === 'run') {
    calls = await load_module(message.module, hooks);
    calls.main(message.args);
  } else if (message.type === 'stop' && calls) {
    calls.interrupt();
  }
};
