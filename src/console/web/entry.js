// The page's input entry points on the module: Module.myolexKey(key, shift, ctrl, alt) and
// Module.myolexMouse(row, col, left, right). They may be called while the program waits (it is
// paused then); ccall may not, because it waits for a paused program to finish. They are the
// quiz's side of the page/module contract, web/contract.js.
Module['myolexKey'] = function (key, shift, ctrl, alt) {
  var top = stackSave();
  try {
    var size = lengthBytesUTF8(key) + 1;
    var text = stackAlloc(size);
    stringToUTF8(key, text, size);
    return Module['_myolex_key'](text, shift ? 1 : 0, ctrl ? 1 : 0, alt ? 1 : 0);
  } finally {
    stackRestore(top);
  }
};
Module['myolexMouse'] = function (row, col, left, right) {
  Module['_myolex_mouse'](row | 0, col | 0, left ? 1 : 0, right ? 1 : 0);
};
