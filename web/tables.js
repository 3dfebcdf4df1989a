// Tables of numbers for the views: a table with its column heads, and its caption.

// A table of class `className` (or none) with a head row of `heads` and, when given,
// `caption`; its body is the caller's.
export function table_of(heads, {className = '', caption = null} = {}) {
  const t = document.createElement('table');
  if (className) t.className = className;
  if (caption !== null) t.createCaption().textContent = caption;
  const tr = t.createTHead().insertRow();
  for (const h of heads) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = h;
    tr.append(th);
  }
  return t;
}
