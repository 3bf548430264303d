#include "browser/engine/PageFindScript.h"

namespace qm {

namespace {

// Defined once per document; the table of folded characters is built at the first search.
constexpr const char* kScript = R"js(
globalThis.qmFind ??= (() => {
  const kMarkedAtOnce = 300;
  const kAll = 'quillmere-find';
  const kCurrent = 'quillmere-find-current';
  const kSkipped = new Set(['script', 'style', 'noscript', 'template', 'head', 'title']);
  const decoder = new TextDecoder('utf-16le');
  let table = null;           // each UTF-16 unit folded to one unit
  const composed = new Map(); // a kana and its voiced mark, as one kana
  let index = null;           // the page's text folded, and where each piece came from
  let matches = [];           // starts in the folded text
  let ranges = [];
  let length = 0;
  let current = -1;
  let more = false;  // matches past the limit
  let sought = '';   // as typed
  let limit = 0;
  let marking = false;
  const observer = new MutationObserver(() => { index = null; });

  function buildTable() {
    table = new Uint16Array(65536);
    for (let c = 0; c < 65536; ++c) table[c] = c;
    for (let c = 0x41; c <= 0x5a; ++c) table[c] = c + 32;
    // Latin, Greek, Cyrillic and the rest of the alphabets; circled and compatibility forms;
    // kana; full-width and half-width forms.
    const spans = [[0x80, 0x2000], [0x2100, 0x2200], [0x2460, 0x2500], [0x3040, 0x3100],
                   [0xf900, 0xfb00], [0xff00, 0xfff0]];
    for (const [from, to] of spans) {
      for (let c = from; c < to; ++c) {
        const character = String.fromCharCode(c);
        let folded = character.normalize('NFKC');
        const bare = (folded.length === 1 ? folded : character).normalize('NFKD')
                         .replace(/[\u0300-\u036f]/g, '');
        if (bare.length === 1) folded = bare;
        if (folded.length !== 1) continue;
        const lower = folded.toLowerCase();
        let code = (lower.length === 1 ? lower : folded).charCodeAt(0);
        if (code >= 0x3041 && code <= 0x3096) code += 0x60;  // hiragana as katakana
        table[c] = code;
      }
    }
    for (let c = 0x30a1; c <= 0x30fa; ++c) {
      for (const mark of [0x3099, 0x309a]) {
        const whole = String.fromCharCode(c, mark).normalize('NFC');
        if (whole.length === 1) composed.set(c * 2 + (mark - 0x3099), whole.charCodeAt(0));
      }
    }
  }

  // The text folded, and for each folded unit the index of the unit it starts at, where the two
  // differ (a kana and its mark became one).
  function fold(text) {
    const out = new Uint16Array(text.length);
    let from = null;
    let j = 0;
    for (let i = 0; i < text.length; ++i) {
      const c = table[text.charCodeAt(i)];
      if ((c === 0x3099 || c === 0x309a) && j > 0) {
        const whole = composed.get(out[j - 1] * 2 + (c - 0x3099));
        if (whole) {
          out[j - 1] = whole;
          if (!from) {
            from = new Uint32Array(text.length + 1);
            for (let k = 0; k < j; ++k) from[k] = k;
          }
          continue;
        }
      }
      if (from) from[j] = i;
      out[j++] = c;
    }
    if (from) from[j] = text.length;
    return {text: decoder.decode(out.subarray(0, j)), from};
  }

  function isInline(element) {
    const display = getComputedStyle(element).display;
    return display.startsWith('inline') || display === 'contents' || display.startsWith('ruby');
  }

  // The text of the page as a person sees it: hidden parts left out, and blocks and line breaks
  // kept apart so that no match runs from one into the next.
  function build() {
    if (!table) buildTable();
    const root = document.body || document.documentElement;
    const parts = [];
    const pieces = [];
    const blocks = new Map();
    const blockOf = (element) => {
      const path = [];
      let block = element;
      while (block && block !== root && !blocks.has(block) && isInline(block)) {
        path.push(block);
        block = block.parentElement;
      }
      if (block && blocks.has(block)) block = blocks.get(block);
      for (const inline of path) blocks.set(inline, block);
      return block;
    };
    let size = 0;
    let lastBlock = null;
    const walker = root ? document.createTreeWalker(root, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
      acceptNode(node) {
        if (node.nodeType === Node.TEXT_NODE) return NodeFilter.FILTER_ACCEPT;
        if (kSkipped.has(node.localName)) return NodeFilter.FILTER_REJECT;
        const style = getComputedStyle(node);
        if (style.display === 'none') return NodeFilter.FILTER_REJECT;
        return node.localName === 'br' ? NodeFilter.FILTER_ACCEPT : NodeFilter.FILTER_SKIP;
      }
    }) : null;
    for (let node = walker && walker.nextNode(); node; node = walker.nextNode()) {
      if (node.nodeType !== Node.TEXT_NODE) {
        lastBlock = null;
        continue;
      }
      const parent = node.parentElement;
      if (!node.data || !parent || getComputedStyle(parent).visibility !== 'visible') continue;
      const block = blockOf(parent);
      if (lastBlock !== block) {
        parts.push('\n');
        size += 1;
      }
      lastBlock = block;
      const folded = fold(node.data);
      pieces.push({node, start: size, size: folded.text.length, from: folded.from});
      parts.push(folded.text);
      size += folded.text.length;
    }
    index = {text: parts.join(''), pieces};
    observer.disconnect();
    observer.observe(document, {subtree: true, childList: true, characterData: true});
  }

  // The node and offset of a place in the folded text; `end` for the end of a match.
  function place(at, end) {
    const pieces = index.pieces;
    let low = 0, high = pieces.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (pieces[middle].start < at || (!end && pieces[middle].start === at)) low = middle;
      else high = middle - 1;
    }
    const piece = pieces[low];
    const local = at - piece.start;
    return [piece.node, piece.from ? piece.from[local] : local];
  }

  // Static: a live range would be kept up to date through every change to the page.
  function rangeAt(start) {
    const [startContainer, startOffset] = place(start, false);
    const [endContainer, endOffset] = place(start + length, true);
    return new StaticRange({startContainer, startOffset, endContainer, endOffset});
  }

  function liveRange(range) {
    const live = document.createRange();
    live.setStart(range.startContainer, range.startOffset);
    live.setEnd(range.endContainer, range.endOffset);
    return live;
  }

  // The engine paints highlights at a cost that grows with their number: past a few hundred
  // matches, only those from a screen above the view to a screen below it are marked, and the
  // marks follow the scrolling.
  function mark() {
    marking = false;
    if (!ranges.length) return;
    let first = 0;
    if (ranges.length > kMarkedAtOnce) {
      let high = ranges.length;
      while (first < high) {
        const middle = (first + high) >> 1;
        if (liveRange(ranges[middle]).getBoundingClientRect().bottom < -innerHeight) first = middle + 1;
        else high = middle;
      }
    }
    const marks = new Highlight();
    for (let i = first; i < ranges.length && marks.size < kMarkedAtOnce; ++i) {
      if (ranges.length > kMarkedAtOnce &&
          liveRange(ranges[i]).getBoundingClientRect().top > 2 * innerHeight)
        break;
      marks.add(ranges[i]);
    }
    CSS.highlights.set(kAll, marks);
  }

  function markSoon() {
    if (marking || ranges.length <= kMarkedAtOnce) return;
    marking = true;
    requestAnimationFrame(mark);
  }
  addEventListener('scroll', markSoon, {capture: true, passive: true});
  addEventListener('resize', markSoon);

  function show(which) {
    current = which;
    const range = liveRange(ranges[current]);
    CSS.highlights.set(kCurrent, new Highlight(range));
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range.cloneRange());
    const box = range.getBoundingClientRect();
    if (box.top < 0 || box.bottom > innerHeight || box.left < 0 || box.right > innerWidth) {
      const across = box.left < 0 || box.right > innerWidth ? box.left - innerWidth / 2 : 0;
      scrollBy(across, box.top - innerHeight / 2);
    }
    markSoon();
  }

  function clear() {
    CSS.highlights.delete(kAll);
    CSS.highlights.delete(kCurrent);
    matches = [];
    ranges = [];
    more = false;
    return 0;
  }

  function search(needle, most) {
    sought = needle;
    limit = most;
    const from = current >= 0 && current < matches.length ? matches[current] : 0;
    clear();
    if (!index) build();
    const folded = fold(needle).text;
    length = folded.length;
    if (!length) return 0;
    for (let at = index.text.indexOf(folded); at >= 0 && matches.length <= limit;
         at = index.text.indexOf(folded, at + length))
      matches.push(at);
    if (!matches.length) return 0;
    more = matches.length > limit;
    if (more) matches.pop();
    ranges = matches.map(rangeAt);
    const next = matches.findIndex((at) => at >= from);
    show(next < 0 ? 0 : next);
    mark();
    return matches.length + (more ? 1 : 0);
  }

  function step(delta) {
    // The page has changed since: the matches are found again from the current one on.
    if (!index && sought) search(sought, limit);
    if (!ranges.length) return 0;
    show((current + delta + ranges.length) % ranges.length);
    return ranges.length + (more ? 1 : 0);
  }

  return {search, step, clear};
})();
switch (op) {
case 'search': return qmFind.search(needle, limit);
case 'step': return qmFind.step(delta);
default: return qmFind.clear();
}
)js";

constexpr const char* kStyle = R"css(
::highlight(quillmere-find) { background-color: #fce94f; color: #000; }
::highlight(quillmere-find-current) { background-color: #f57900; color: #fff; }
)css";

}  // namespace

const char* page_find_script() { return kScript; }

const char* page_find_style() { return kStyle; }

}  // namespace qm
