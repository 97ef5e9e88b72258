// Keeps the site in this browser for visits without a network: the service worker (sw.js) is
// registered where the page is a site of its own (served over HTTPS, or from this computer), not
// framed by another page and not launched by a learning platform (which serves its own copy of
// the package). It is registered once the program's module has come (or after 20 s), so that the
// worker keeps the browser's copies of what the visit fetched instead of fetching them again.
import {findApi} from './scorm.js';

const local = ['localhost', '127.0.0.1', '[::1]'].includes(location.hostname);
if (
  'serviceWorker' in navigator &&
  (location.protocol === 'https:' || (location.protocol === 'http:' && local)) &&
  window.top === window &&
  !findApi(window)
) {
  let done = false;
  const register = () => {
    if (done) return;
    done = true;
    navigator.serviceWorker
      .register('sw.js', {scope: './'})
      .catch((e) => console.warn(`No offline copy: ${e.message}`));
  };
  const fetched = (entries) => entries.some((e) => e.name.endsWith('/myolex.wasm'));
  if (fetched(performance.getEntriesByType('resource'))) {
    register();
  } else {
    new PerformanceObserver((list, observer) => {
      if (!fetched(list.getEntries())) return;
      observer.disconnect();
      register();
    }).observe({type: 'resource'});
    setTimeout(register, 20000);
  }
}
