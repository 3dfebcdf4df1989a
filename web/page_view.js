// The page around the views: the language buttons and every element's label, the tabs,
// the keys that reach the whole page, the address, the module named in the footer.

const $ = (id) => document.getElementById(id);

export class page_view {
  constructor() {
    this.tabs = [...document.querySelectorAll('[role=tab]')];
  }

  bind_language(handler) {
    for (const b of document.querySelectorAll('[data-language]'))
      b.addEventListener('click', () => handler(b.dataset.language));
  }

  // Each tab's name is the id of the panel it shows. The arrow keys move between tabs.
  bind_tab(handler) {
    this.tabs.forEach((tab, i) => {
      tab.addEventListener('click', () => handler(tab.getAttribute('aria-controls')));
      tab.addEventListener('keydown', (e) => {
        const step = e.key === 'ArrowRight' ? 1 : e.key === 'ArrowLeft' ? -1 : 0;
        if (!step) return;
        const next = this.tabs[(i + step + this.tabs.length) % this.tabs.length];
        next.focus();
        next.click();
      });
    });
  }

  // Ctrl-C anywhere on the page, unless text is selected to copy (on the page, or in a
  // field, whose selection the page's does not show).
  bind_ctrl_c(handler) {
    const copying = (e) => String(getSelection()) !== '' ||
        (e.target.selectionStart !== undefined && e.target.selectionStart !== e.target.selectionEnd);
    document.addEventListener('keydown', (e) => {
      if (e.ctrlKey && e.key === 'c' && !copying(e) && handler()) e.preventDefault();
    });
  }

  bind_address(handler) {
    window.addEventListener('hashchange', () => handler(location.hash));
  }

  show_tab(name) {
    for (const tab of this.tabs) {
      const selected = tab.getAttribute('aria-controls') === name;
      tab.setAttribute('aria-selected', String(selected));
      tab.tabIndex = selected ? 0 : -1;
      $(tab.getAttribute('aria-controls')).hidden = !selected;
    }
  }

  // Every element that names a label shows it in `language`.
  show_language(language, label) {
    document.documentElement.lang = language;
    for (const e of document.querySelectorAll('[data-label]')) e.textContent = label(e.dataset.label);
    for (const b of document.querySelectorAll('[data-language]'))
      b.setAttribute('aria-pressed', String(b.dataset.language === language));
    document.title = label('title');
  }

  show_notice(text) {
    $('notice').textContent = text;
    $('notice').hidden = text === '';
  }

  show_engine(text) {
    $('scan-path').textContent = text;
  }

  show_ready() {
    document.body.dataset.ready = 'true';
  }

  address() {
    return location.href;
  }

  fragment() {
    return location.hash;
  }

  show_fragment(fragment) {
    history.replaceState(null, '', fragment);
  }
}
