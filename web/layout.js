// The page's layout around the screen: the grid fitted to the window, the panel below it (opened
// by #more where the screen has the whole window), the on-screen keys and full screen.

export class Layout {
  // screen: the Screen; the elements by id: #screen (its box), #below and #more (the panel and
  // its button), #keys and #keys-toggle, #fullscreen.
  constructor(screen, $) {
    this.screen = screen;
    this.screenBox = $('screen');
    this.below = $('below');
    this.more = $('more');
    this.keys = $('keys');
    this.keysToggle = $('keys-toggle');
    this.fullscreen = $('fullscreen');
    // A short, wide window (a phone turned sideways) gives the screen all of itself, the rest
    // behind the one button (#more) as myolex.css lays it out; otherwise the rest is under it.
    this.wide = window.matchMedia('(orientation: landscape) and (max-height: 540px)');
  }

  // Listens to the window and the layout's buttons, and shows the on-screen keys on devices
  // without a keyboard.
  listen() {
    // The on-screen keys: shown on devices without a keyboard, and at the user's asking.
    this.keysToggle.addEventListener('click', () => this.showKeys(this.keys.hidden));
    window.addEventListener('resize', () => this.fit());
    this.wide.addEventListener('change', () => this.fit());
    this.screenBox.addEventListener('click', () => this.screenBox.focus({preventScroll: true}));
    this.more.addEventListener('click', () => this.showMore(!this.below.classList.contains('open')));
    this.listenFullscreen();
    this.showKeys(window.matchMedia('(hover: none) and (pointer: coarse)').matches);
  }

  showKeys(on) {
    this.keys.hidden = !on;
    this.keysToggle.setAttribute('aria-pressed', on ? 'true' : 'false');
    this.fit();
  }

  // The grid as large as the window leaves it room.
  fit() {
    const main = document.querySelector('main');
    const width = document.documentElement.clientWidth;
    if (this.wide.matches) {
      this.screen.fit(width, window.innerHeight);
      return;
    }
    const rest = main.getBoundingClientRect().height - this.screenBox.getBoundingClientRect().height;
    this.screen.fit(width - 16, window.innerHeight - rest - 8);
  }

  // The panel below the screen open or closed.
  showMore(on) {
    this.below.classList.toggle('open', on);
    this.more.setAttribute('aria-expanded', on ? 'true' : 'false');
  }

  // Full screen where the browser allows it; turned sideways there when it can be.
  listenFullscreen() {
    if (!document.fullscreenEnabled || !document.documentElement.requestFullscreen) return;
    const button = this.fullscreen;
    button.hidden = false;
    button.addEventListener('click', async () => {
      try {
        if (document.fullscreenElement) {
          await document.exitFullscreen();
          return;
        }
        await document.documentElement.requestFullscreen({navigationUI: 'hide'});
        this.showMore(false);
        await window.screen.orientation?.lock?.('landscape');
      } catch {
        // refused (no user gesture, or no orientation lock here): the page stays as it is
      }
    });
    document.addEventListener('fullscreenchange', () => {
      button.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
      this.fit();
    });
  }
}
