'use strict';
// The page around the clock: it sizes the picture, takes the keys, plays the tones, and starts
// the clock (blockclock.js, built from app/web_main.cpp) again after it was left. The program
// reaches this side through the object it is given as Module.page; see web/web_machine.cpp.
(() => {
  const pictureWidth = 640;
  const pictureHeight = 480;
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d', {alpha: false});
  const soundNote = document.getElementById('sound-note');
  const restartLine = document.getElementById('restart-line');
  const typing = document.getElementById('typing');

  // The largest whole number of device pixels per picture pixel that fits, so that every pixel
  // of the face stays a crisp square; a window smaller than the picture shrinks it as it must.
  // A note under the picture takes its own line.
  function fitPicture() {
    const ratio = window.devicePixelRatio || 1;
    const shownLine = [soundNote, restartLine].find((line) => !line.hidden);
    const lineHeight = shownLine ? shownLine.getBoundingClientRect().height : 0;
    const width = window.innerWidth * ratio;
    const height = (window.innerHeight - 2 * lineHeight) * ratio;
    const fits = Math.min(width / pictureWidth, height / pictureHeight);
    const scale = fits >= 1 ? Math.floor(fits) : Math.max(fits, 0.1);
    canvas.style.width = `${(pictureWidth * scale) / ratio}px`;
    canvas.style.height = `${(pictureHeight * scale) / ratio}px`;
  }

  // A change of zoom or a move to a screen of another density changes devicePixelRatio without
  // always resizing the window.
  function watchPixelRatio() {
    const query = window.matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      fitPicture();
      watchPixelRatio();
    }, {once: true});
  }

  // The tones, as the PC's speaker made them: square waves one after another, each rising from
  // and falling back to silence over 3 ms so that it does not click. A browser lets a page
  // start sound only after a click or a key, so until then the tones are silent; the program
  // keeps their timing either way.
  const sound = {
    audio: null,
    queueEnd: 0,  // when the last queued tone or rest ends, in the audio clock's seconds
    voices: new Set(),
    level: 0.18,  // as loud as the speaker's samples, well short of full scale
    fadeSeconds: 0.003,

    allow() {
      if (!this.audio) {
        const AudioContext = window.AudioContext || window.webkitAudioContext;
        if (!AudioContext) {
          soundNote.hidden = true;
          fitPicture();
          return;
        }
        this.audio = new AudioContext();
        this.audio.addEventListener('statechange', () => this.showNote());
      }
      if (this.audio.state !== 'running') {
        this.audio.resume().then(() => this.showNote(), () => {});
      }
      this.showNote();
    },

    showNote() {
      const hidden = this.audio !== null && this.audio.state === 'running';
      if (soundNote.hidden !== hidden) {
        soundNote.hidden = hidden;
        fitPicture();
      }
    },

    tone(frequency, seconds) {
      const audio = this.audio;
      if (!audio || audio.state !== 'running') {
        return;
      }
      const start = Math.max(audio.currentTime, this.queueEnd);
      const end = start + seconds;
      this.queueEnd = end;
      if (frequency <= 0) {
        return;
      }
      // A tone too short for two whole fades fades over half its length at each side.
      const fade = Math.min(this.fadeSeconds, seconds / 2);
      const oscillator = new OscillatorNode(audio, {type: 'square', frequency});
      const envelope = new GainNode(audio, {gain: 0});
      envelope.gain.setValueAtTime(0, start);
      envelope.gain.linearRampToValueAtTime(this.level, start + fade);
      envelope.gain.setValueAtTime(this.level, end - fade);
      envelope.gain.linearRampToValueAtTime(0, end);
      oscillator.connect(envelope).connect(audio.destination);
      oscillator.addEventListener('ended', () => {
        envelope.disconnect();
        this.voices.delete(oscillator);
      });
      this.voices.add(oscillator);
      oscillator.start(start);
      oscillator.stop(end);
    },

    silence() {
      for (const oscillator of this.voices) {
        oscillator.stop();
      }
      this.queueEnd = 0;
    },
  };

  // Keys the clock takes are kept from the browser, which might otherwise scroll, go back or
  // start a search. The function keys and the shortcuts with Ctrl, Alt or Meta (F5, F11,
  // Ctrl+W) stay the browser's; the clock still sees them, and ignores them.
  const namedClockKeys = new Set([
    'Escape', 'Enter', 'Backspace', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight',
    'Home', 'End', 'PageUp', 'PageDown', 'Insert', 'Delete',
  ]);
  function clockTakes(event) {
    if (event.ctrlKey || event.altKey || event.metaKey) {
      return false;
    }
    return namedClockKeys.has(event.key) || [...event.key].length === 1;
  }

  // The page's side of one run of the program: its keys and its waits.
  function programPage() {
    const keys = [];
    let wakeWait = null;
    let image = null;
    const wake = () => {
      if (wakeWait) {
        wakeWait();
      }
    };
    return {
      hidden: () => document.hidden,
      show(heap, pointer, x, y, width, height) {
        if (!image || image.data.buffer !== heap.buffer) {
          // A view of the program's pixels, not a copy; its memory never moves.
          const size = pictureWidth * pictureHeight * 4;
          image = new ImageData(new Uint8ClampedArray(heap.buffer, pointer, size), pictureWidth,
              pictureHeight);
        }
        context.putImageData(image, 0, 0, x, y, width, height);
      },
      // Until the time in milliseconds has passed (never, when negative), a key arrives, or
      // the page shows again after it was hidden.
      wait(milliseconds) {
        return new Promise((resolve) => {
          let timer = null;
          wakeWait = () => {
            wakeWait = null;
            clearTimeout(timer);
            resolve();
          };
          if (keys.length > 0) {
            wakeWait();
          } else if (milliseconds >= 0) {
            timer = setTimeout(wakeWait, Math.min(milliseconds, 2 ** 31 - 1));
          }
        });
      },
      nextKey: () => keys.shift(),
      press(event) {
        // The program takes keys at every wait; these few are more than any wait leaves.
        if (keys.length < 64) {
          keys.push({key: event.key, control: event.ctrlKey, alt: event.altKey,
            shift: event.shiftKey});
        }
        wake();
      },
      wake,
      tone: (frequency, seconds) => sound.tone(frequency, seconds),
      silence: () => sound.silence(),
      ended() {
        running = null;
        restartLine.hidden = false;
        fitPicture();
      },
    };
  }

  let running = null;  // the page side of the program that runs, if one does

  function startClock() {
    restartLine.hidden = true;
    fitPicture();
    running = programPage();
    createBlockclock({page: running});
  }

  function takeKey(press, taken) {
    sound.allow();
    if (running) {
      running.press(press);
    } else if (taken && !restartLine.hidden) {
      startClock();
    }
  }

  window.addEventListener('keydown', (event) => {
    // A key that goes into an input method's composition is the method's; what it composes
    // comes below.
    if (event.isComposing || event.key === 'Process') {
      return;
    }
    const taken = clockTakes(event);
    if (taken) {
      event.preventDefault();
    }
    takeKey(event, taken);
  });
  // Text that no key press brought: an input method's, a character palette's. Each character is
  // a key of its own, as if typed.
  function takeText(text) {
    typing.value = '';
    for (const character of text || '') {
      takeKey({key: character, ctrlKey: false, altKey: false, shiftKey: false}, true);
    }
  }
  typing.addEventListener('compositionend', (event) => takeText(event.data));
  typing.addEventListener('input', (event) => {
    // Composed text comes whole with compositionend, in every browser.
    if (!event.isComposing && event.inputType !== 'insertCompositionText') {
      takeText(event.data);
    }
  });
  const holdFocus = () => typing.focus({preventScroll: true});
  window.addEventListener('focus', holdFocus);
  typing.addEventListener('blur', () => setTimeout(holdFocus));
  document.addEventListener('click', () => {
    holdFocus();
    sound.allow();
    if (!running && !restartLine.hidden) {
      startClock();
    }
  });
  // In fullscreen Esc would leave fullscreen before the clock saw it; where the browser lets a
  // page keep Esc, it goes to the clock, and holding it down leaves fullscreen.
  document.addEventListener('dblclick', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().then(() => {
        if (navigator.keyboard && navigator.keyboard.lock) {
          navigator.keyboard.lock(['Escape']).catch(() => {});
        }
      }, () => {});
    }
  });
  // Nothing is drawn while the page is hidden; once it shows, the program's wait is cut short
  // so that the face is whole at once.
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden && running) {
      running.wake();
    }
  });
  window.addEventListener('resize', fitPicture);
  watchPixelRatio();
  fitPicture();
  holdFocus();
  startClock();
})();
