// Opened from a folder (a file: address), the browser runs none of the page's modules and loads
// neither its program nor its questions: this plain script says so, under the screen.
'use strict';
if (location.protocol === 'file:') {
  document.getElementById('status').textContent =
    'Opened from a folder, the browser lets this page load neither its program nor its questions: ' +
    'open it through a web server (./build.sh web serve, or any static web host).';
  document.getElementById('below').classList.add('open');
  document.getElementById('more').setAttribute('aria-expanded', 'true');
}
