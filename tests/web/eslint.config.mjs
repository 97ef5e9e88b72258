// ESLint's rules for the project's JavaScript (tests/web/lint.sh runs it from the top folder):
// the page's modules, its one plain script, the quiz's entry points, the browser tests and the
// web figures. Formatting is Prettier's (.prettierrc.json), not ESLint's.
import js from '@eslint/js';
import globals from 'globals';

export default [
  js.configs.recommended,
  {
    rules: {
      'no-unused-vars': ['error', {args: 'none', caughtErrors: 'none'}],
      'prefer-const': ['error', {destructuring: 'all'}],
      'no-var': 'error',
      eqeqeq: 'error',
    },
  },
  // The page's ES modules, and the hooks the test build adds to them.
  {
    files: ['web/**/*.js', 'tests/web/test-hooks.js'],
    languageOptions: {sourceType: 'module', globals: globals.browser},
  },
  // Plain scripts in the page: the one that speaks from a folder, and the tests' stand-in modules.
  {
    files: ['web/folder.js', 'tests/web/fake/*.js'],
    languageOptions: {sourceType: 'script', globals: globals.browser},
  },
  // The service worker.
  {
    files: ['web/sw.js'],
    languageOptions: {sourceType: 'script', globals: globals.serviceworker},
  },
  // Code Emscripten puts inside the quiz's module, in its scope; written for its optimizer (var,
  // quoted names).
  {
    files: ['src/console/web/entry.js'],
    languageOptions: {
      sourceType: 'script',
      globals: {
        Module: 'readonly',
        stackSave: 'readonly',
        stackAlloc: 'readonly',
        stackRestore: 'readonly',
        lengthBytesUTF8: 'readonly',
        stringToUTF8: 'readonly',
      },
    },
    rules: {'no-var': 'off'},
  },
  // The learning platform of the browser edition's other tests: scorm-again's API in the page.
  {
    files: ['tests/editions/lms/*.js'],
    languageOptions: {sourceType: 'script', globals: {...globals.browser, Scorm12API: 'readonly'}},
  },
  // Node programs that also hand functions to the browser (page.evaluate).
  {
    files: ['tests/web/**/*.mjs', 'tests/editions/**/*.mjs', 'bench/web/**/*.mjs'],
    languageOptions: {sourceType: 'module', globals: {...globals.node, ...globals.browser}},
  },
];
