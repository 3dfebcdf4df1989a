// The page's entry: the module the browser runs best (or the one the address names),
// loaded once on the page itself for reading command lines and summing up surveys; the
// store, the views and the controller that owns them.
import {pick_module, load_module, survey_module_of} from './wasm.js';
import {label_in} from './labels.js';
import {store} from './store.js';
import {controller} from './controller.js';
import {prepare_run} from './run_process.js';
import {page_view} from './page_view.js';
import {controls_view} from './controls_view.js';
import {console_view} from './console_view.js';
import {evening_view} from './evening_view.js';
import {survey_view} from './survey_view.js';
import {answer_view} from './answer_view.js';
import {find_view} from './find_view.js';

const {name: module_name, refused} = pick_module(new URLSearchParams(location.search).get('module'));
// The first run's worker loads its module while the page loads its own.
prepare_run(module_name);
// The page's own instance never runs main: it is the survey's module, without ASYNCIFY.
const calls = await load_module(survey_module_of(module_name));
const state = new store();
state.refused_module = refused;
const label = (key, ...args) => label_in(state.language, key, ...args);
const views = {
  page: new page_view(),
  controls: new controls_view(label),
  screen: new console_view(document.getElementById('console')),
  evening: new evening_view(label, () => state.language),
  survey: new survey_view(label),
  answer: new answer_view(label, () => state.language),
  find: new find_view(label),
};
new controller(calls, module_name, state, views, label)
    .start(navigator.language && !navigator.language.startsWith('ja') ? 'en' : 'ja');
