// What the single file (build-web/myolex.html) holds in itself: the program's module and the
// bundled bank, each in a data block of the page (<script type="application/octet-stream">),
// which the browser never runs. None of them on the site, where the page fetches its files.

const blocks = new Map();

/** The bytes of the data block with this id, or null where the page has none. */
export function inlined(id) {
  if (!blocks.has(id)) {
    const text = document.getElementById(id)?.textContent ?? null;
    let bytes = null;
    if (text !== null) {
      const binary = atob(text.trim());
      bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    }
    blocks.set(id, bytes);
  }
  return blocks.get(id);
}

/** Whether this page is the single file. */
export const single = () => document.getElementById('myolex-wasm') !== null;
