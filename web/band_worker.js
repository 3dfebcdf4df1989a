// A truly random machine's jackpots at a number of spins, worked out from their exact law in
// a worker of its own, so that neither the run nor the page waits for it: the page asks
// for one count of spins at a time ({module, spins, value}) and hears back its band, the
// median and where `value` stands.
import {load_module} from './wasm.js';

let loading = null;

onmessage = async (event) => {
  const {module, spins, value} = event.data;
  loading ||= load_module(module);
  const calls = await loading;
  postMessage({spins, value, ...calls.jackpot_band(spins, value)});
};
