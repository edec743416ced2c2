'use strict';
// A finger has no Esc, Y or N: a tap stands for them. A second tap soon after the first makes a
// double tap, which toggles fullscreen as a double click does; so a tap counts only once no
// second one came, and a double tap is never also two keys. A finger that moved, or one of two
// (a pinch), makes no tap. The mouse events a browser makes up after a touch are left to these.
//
// `onTap(x, y)` takes a tap that counted, at its place in the page; `onDoubleTap()` a double tap;
// `inAnswer()` runs at every tap of a finger, where the browser lets a page start sound or go
// fullscreen.
function makeTaps(onTap, onDoubleTap, inAnswer) {
  const taps = {
    doubleMilliseconds: 300,
    slopPixels: 24,  // how far a finger may move and still tap, or tap twice in one place
    fingers: new Map(),  // pointerId: where it went down
    pinched: false,
    waiting: null,  // the tap that waits to see whether a second one follows: {x, y, timer}
    lastTouch: -Infinity,

    justTouched() {
      return performance.now() - this.lastTouch < 1000;
    },

    down(event) {
      this.fingers.set(event.pointerId, {x: event.clientX, y: event.clientY});
      this.pinched = this.pinched || this.fingers.size > 1;
    },

    up(event) {
      const start = this.fingers.get(event.pointerId);
      if (!start) {
        return;
      }
      this.fingers.delete(event.pointerId);
      this.lastTouch = performance.now();
      const pinched = this.pinched;
      this.pinched = this.pinched && this.fingers.size > 0;
      if (pinched || event.type === 'pointercancel' ||
          Math.hypot(event.clientX - start.x, event.clientY - start.y) > this.slopPixels) {
        return;
      }
      // The browser lets a page start sound, or go fullscreen, only in answer to the tap itself.
      inAnswer();
      const first = this.waiting;
      if (first && Math.hypot(event.clientX - first.x, event.clientY - first.y) <=
          this.slopPixels) {
        clearTimeout(first.timer);
        this.waiting = null;
        onDoubleTap();
        return;
      }
      if (first) {
        clearTimeout(first.timer);
        this.count(first);
      }
      const tap = {x: event.clientX, y: event.clientY, timer: null};
      tap.timer = setTimeout(() => {
        this.waiting = null;
        this.count(tap);
      }, this.doubleMilliseconds);
      this.waiting = tap;
    },

    count(tap) {
      onTap(tap.x, tap.y);
    },
  };
  for (const type of ['pointerdown', 'pointerup', 'pointercancel']) {
    document.addEventListener(type, (event) => {
      if (event.pointerType === 'mouse') {
        return;
      }
      if (type === 'pointerdown') {
        taps.down(event);
      } else {
        taps.up(event);
      }
    });
  }
  return taps;
}
