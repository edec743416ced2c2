'use strict';
// A desk clock keeps the screen on while it shows. The browser lets a wake lock go whenever
// the page is hidden, so it is asked for again each time the page shows; after Y it is let go.
// Where there is none to be had (an older browser, a page not served securely, a refusal),
// the screen dims as the system sets it to.
//
// `wanted()` says whether the clock still shows, when a lock asked for arrives.
function makeScreenAwake(wanted) {
  return {
    lock: null,
    asking: false,

    hold() {
      if (!navigator.wakeLock || document.hidden || this.lock || this.asking) {
        return;
      }
      this.asking = true;
      navigator.wakeLock.request('screen').then((lock) => {
        this.asking = false;
        this.lock = lock;
        lock.addEventListener('release', () => {
          if (this.lock === lock) {
            this.lock = null;
          }
        });
        // The clock may have been left while the lock was on its way.
        if (!wanted()) {
          this.release();
        }
      }, () => {
        this.asking = false;
      });
    },

    release() {
      const lock = this.lock;
      this.lock = null;
      if (lock) {
        lock.release().catch(() => {});
      }
    },
  };
}
