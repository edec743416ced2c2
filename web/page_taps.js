'use strict';
// A finger has no Esc, Y or N: a tap stands for them. A second tap soon after the first makes a
// double tap, which toggles fullscreen as a double click does; so a tap counts only once no
// second one came, and a double tap is never also two keys. A finger that moved, or one of two
// (a pinch), makes no tap; nor does one held still, which is a long press. The mouse events a
// browser makes up after a touch are left to these.
//
// `onTap(x, y)` takes a tap that counted, at its place in the page; `onDoubleTap()` a double tap;
// `inAnswer()` runs at every tap of a finger, where the browser lets a page start sound or go
// fullscreen; `onLongPress()` runs while a lone finger has been held still long enough.
function makeTaps(onTap, onDoubleTap, inAnswer, onLongPress) {
  const taps = {
    doubleMilliseconds: 300,
    slopPixels: 24,  // how far a finger may move and still tap, or tap twice in one place
    holdMilliseconds: 600,  // a lone finger held still this long is a long press
    fingers: new Map(),  // pointerId: where it went down, and the wait for its long press
    pinched: false,
    waiting: null,  // the tap that waits to see whether a second one follows: {x, y, timer}
    lastTouch: -Infinity,
    longPressed: false,  // until the finger of a long press lifts

    justTouched() {
      return performance.now() - this.lastTouch < 1000;
    },

    down(event) {
      const finger = {x: event.clientX, y: event.clientY, hold: null};
      this.fingers.set(event.pointerId, finger);
      this.pinched = this.pinched || this.fingers.size > 1;
      if (this.pinched) {
        this.fingers.forEach((other) => clearTimeout(other.hold));
        return;
      }
      // The long press ends the finger's part: its lift is no tap, whatever it lands on.
      finger.hold = setTimeout(() => {
        this.fingers.delete(event.pointerId);
        this.longPressed = true;
        onLongPress();
      }, this.holdMilliseconds);
    },

    move(event) {
      const finger = this.fingers.get(event.pointerId);
      if (finger && Math.hypot(event.clientX - finger.x, event.clientY - finger.y) >
          this.slopPixels) {
        clearTimeout(finger.hold);
      }
    },

    up(event) {
      const start = this.fingers.get(event.pointerId);
      if (!start) {
        return;
      }
      clearTimeout(start.hold);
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
  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
    document.addEventListener(type, (event) => {
      if (event.pointerType === 'mouse') {
        return;
      }
      if (type === 'pointerdown') {
        taps.down(event);
      } else if (type === 'pointermove') {
        taps.move(event);
      } else {
        taps.up(event);
      }
    });
  }
  // Nor is it a click for what the long press may have put under the finger (the browser makes
  // one up from a touch that ends, unless the page keeps it from doing so).
  document.addEventListener('touchend', (event) => {
    if (taps.longPressed && event.touches.length === 0) {
      taps.longPressed = false;
      if (event.cancelable) {
        event.preventDefault();
      }
    }
  }, {passive: false});
  document.addEventListener('touchcancel', () => {
    taps.longPressed = false;
  });
  return taps;
}
