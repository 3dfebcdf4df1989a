// A truly random machine's jackpots at a number of spins, worked out from their exact law in
// a worker of its own, so that neither the run nor the page waits for it: the page asks
// for one count of spins at a time ({module, code, spins, value}: the module to load and
// its compiled code) and hears back its band, the median and where `value` stands.
import {load_module} from './wasm.js';

let loading = null;

onmessage = async (event) => {
  const {module, code, spins, value} = event.data;
  loading ||= load_module(module, {}, code);
  const calls = await loading;
  postMessage({spins, value, ...calls.jackpot_band(spins, value)});
};
