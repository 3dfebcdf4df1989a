// The page: the controls and the command line kept in step, a run in a worker shown on the
// console, Stop, the saves, the run's link, the tabs and the language.
'use strict';

const $ = (id) => document.getElementById(id);

// The smallest module that uses a 128-bit SIMD value: one function () -> v128 whose body
// is i32.const 0, i32x4.splat. A browser that validates it runs the module with the
// WebAssembly SIMD scan path.
const simd_probe = new Uint8Array([
  0, 97, 115, 109, 1, 0, 0, 0,          // "\0asm", version 1
  1, 5, 1, 96, 0, 1, 123,               // types: () -> v128
  3, 2, 1, 0,                           // functions: one of type 0
  10, 8, 1, 6, 0, 65, 0, 253, 17, 11,  // code: no locals, i32.const 0, i32x4.splat, end
]);
// ?module=zetpa or ?module=zetpa-simd picks one, for the tests of each.
const module_name = new URLSearchParams(location.search).get('module') ||
    (WebAssembly.validate(simd_probe) ? 'zetpa-simd' : 'zetpa');

let language = 'ja';
let page_module = null;  // for reading command lines and summing up surveys
let run_worker = null;
let screen = null;

function label(key, ...args) {
  const l = labels[language][key];
  return typeof l === 'function' ? l(...args) : l;
}

function set_language(lang) {
  language = lang;
  document.documentElement.lang = lang;
  for (const e of document.querySelectorAll('[data-label]')) e.textContent = label(e.dataset.label);
  for (const b of document.querySelectorAll('[data-language]'))
    b.setAttribute('aria-pressed', String(b.dataset.language === lang));
  document.title = label('title');
  show_hint();
  survey_view.relabel();
}

// ---- the controls and the command line ----

function controls() {
  return {
    plain: $('plain').checked,
    limit_kind: document.querySelector('[name=limit_kind]:checked').value,
    limit: $('limit').value === '' ? 0 : Number($('limit').value),
    clock: $('clock').checked,
    seed: $('seed').value === '' ? 0 : Number($('seed').value),
    layout: document.querySelector('[name=layout]:checked').value,
    count: $('count').checked,
    average: $('average').checked,
    statistics: document.querySelector('[name=statistics]:checked').value,
    log_file: $('log-file').value.trim(),
  };
}

function set_controls(c) {
  $('plain').checked = c.plain;
  document.querySelector(`[name=limit_kind][value=${c.limit_kind}]`).checked = true;
  $('limit').value = c.limit;
  $('clock').checked = c.clock;
  if (!c.clock) $('seed').value = c.seed;
  $('seed').disabled = c.clock;
  document.querySelector(`[name=layout][value=${c.layout}]`).checked = true;
  $('count').checked = c.count;
  $('average').checked = c.average;
  document.querySelector(`[name=statistics][value=${c.statistics}]`).checked = true;
  $('log-file').value = c.log_file;
}

function typed_args() {
  return command_line.split($('command').value);
}

// What zetpa makes of the command line typed in, the clock read as zetpa reads it.
function current_options() {
  return command_line.read(page_module, typed_args(), command_line.clock_seed());
}

function from_controls() {
  $('seed').disabled = $('clock').checked;
  $('command').value = command_line.from_controls(controls()).join(' ');
  show_hint();
}

function from_command_line() {
  const args = typed_args();
  const options = command_line.read(page_module, args, 0);
  set_controls(command_line.to_controls(options, command_line.uses_clock(page_module, args)));
  show_hint();
}

function show_hint() {
  if (!page_module) return;
  const args = typed_args();
  const split = command_line.split_number(args);
  const hints = [];
  if (split) hints.push(label('split_hint', split.letter, split.number));
  if (command_line.endless(command_line.read(page_module, args, 0))) hints.push(label('endless'));
  $('hint').textContent = hints.join(' ');
  survey_view.set_limits(current_options());
}

// ---- the run ----

// A link that saves `blob` as `name`; its text is the label `key`, or the name itself.
function save_link(name, blob, key) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(blob);
  a.download = name;
  if (key) {
    a.dataset.label = key;
    a.textContent = label(key);
  } else {
    a.textContent = name;
  }
  return a;
}

function finish_run(status, stdout, stderr, files) {
  const out = $('console');
  out.dataset.status = String(status);
  $('run-button').disabled = false;
  $('stop-button').disabled = true;
  const saves = $('saves');
  saves.textContent = '';
  const heading = document.createElement('span');
  heading.dataset.label = 'save';
  heading.textContent = label('save');
  saves.append(heading, ' ', save_link('stdout.txt', new Blob(stdout), 'stdout'),
               save_link('stderr.txt', new Blob(stderr), 'stderr'));
  for (const f of files) saves.append(save_link(f.name, f.bytes, null));
  const link = document.createElement('a');
  link.href = location.href;
  link.dataset.label = 'link';
  link.textContent = label('link');
  link.id = 'run-link';
  saves.append(link);
  if (run_worker) run_worker.terminate();
  run_worker = null;
}

function start_run() {
  if (run_worker) return;
  let args = typed_args();
  // A run seeded from the clock puts its seed in front, so that its link replays it:
  // zetpa reads the same run from both, a later -s overriding the first as before.
  if (command_line.uses_clock(page_module, args)) {
    args = ['-s' + command_line.clock_seed(), ...args];
    $('command').value = args.join(' ');
    from_command_line();
  }
  history.replaceState(null, '', command_line.to_fragment(args));
  const out = $('console');
  delete out.dataset.status;
  screen.clear();
  $('saves').textContent = '';
  $('run-button').disabled = true;
  $('stop-button').disabled = false;
  const stdout = [], stderr = [];
  run_worker = new Worker('run_worker.js');
  run_worker.onmessage = (event) => {
    const m = event.data;
    if (m.type === 'output') {
      for (const [fd, bytes] of m.chunks) {
        (fd === 1 ? stdout : stderr).push(bytes);
        screen.write(bytes);
      }
      out.scrollTop = out.scrollHeight;
    } else if (m.type === 'exit') {
      finish_run(m.status, stdout, stderr, m.files);
    }
  };
  run_worker.postMessage({type: 'run', module: module_name, args});
}

function stop_run() {
  if (run_worker) run_worker.postMessage({type: 'stop'});
}

// ---- tabs, keys and the link ----

function show_tab(name) {
  for (const tab of document.querySelectorAll('[role=tab]')) {
    const selected = tab.getAttribute('aria-controls') === name;
    tab.setAttribute('aria-selected', String(selected));
    tab.tabIndex = selected ? 0 : -1;
    $(tab.getAttribute('aria-controls')).hidden = !selected;
  }
}

function open_link() {
  const args = command_line.from_fragment(location.hash);
  if (!args) return;
  show_tab('run');
  $('command').value = args.join(' ');
  from_command_line();
  start_run();
}

async function start() {
  screen = new console_view($('console'));
  load_script(module_name + '.js', async () => {
    page_module = await zetpa_module({noInitialRun: true, print: () => {}, printErr: () => {}});
    $('scan-path').textContent =
        `${module_name}.wasm, ${page_module.UTF8ToString(page_module._zetpa_scan_path())}`;
    survey_view.init(page_module, module_name, label);
    find_view.init(module_name, label);
    set_language(navigator.language && !navigator.language.startsWith('ja') ? 'en' : 'ja');
    from_controls();
    open_link();
    document.body.dataset.ready = 'true';
  });
  for (const b of document.querySelectorAll('[data-language]'))
    b.addEventListener('click', () => set_language(b.dataset.language));
  const tabs = [...document.querySelectorAll('[role=tab]')];
  tabs.forEach((tab, i) => {
    tab.addEventListener('click', () => show_tab(tab.getAttribute('aria-controls')));
    tab.addEventListener('keydown', (e) => {
      const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
      if (!step) return;
      const next = tabs[(i + step + tabs.length) % tabs.length];
      next.focus();
      next.click();
    });
  });
  show_tab('run');
  $('controls').addEventListener('change', (e) => {
    if (e.target.id !== 'command') from_controls();
  });
  $('command').addEventListener('input', from_command_line);
  $('controls').addEventListener('submit', (e) => {
    e.preventDefault();
    start_run();
  });
  $('stop-button').addEventListener('click', stop_run);
  // Ctrl-C on the page stops the run, as on the console, unless text is selected to copy
  // (on the page, or in a field, whose selection the page's does not show).
  const copying = (e) => String(getSelection()) !== '' ||
      (e.target.selectionStart !== undefined && e.target.selectionStart !== e.target.selectionEnd);
  document.addEventListener('keydown', (e) => {
    if (e.ctrlKey && e.key === 'c' && run_worker && !copying(e)) {
      e.preventDefault();
      stop_run();
    }
  });
  window.addEventListener('hashchange', open_link);
}

// The module's script, loaded once on the page itself.
function load_script(src, then) {
  const script = document.createElement('script');
  script.src = src;
  script.onload = then;
  document.head.appendChild(script);
}

start();
