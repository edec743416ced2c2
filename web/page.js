'use strict';
// The page around the clock: it sizes the picture, takes the keys and the taps, plays the tones,
// keeps the screen awake, keeps the options and sets them, and starts the clock (blockclock.js,
// built from app/web_main.cpp) again after it was left or given new options. The program
// reaches this side through the object it is given as Module.page; see web/web_machine.cpp.
(() => {
  const pictureWidth = 640;
  const pictureHeight = 480;
  const pictureColumns = 80;
  const pictureRows = 30;
  const canvas = document.getElementById('picture');
  const context = canvas.getContext('2d', {alpha: false});
  const soundNote = document.getElementById('sound-note');
  const restartLine = document.getElementById('restart-line');
  const optionLine = document.getElementById('option-line');
  const typing = document.getElementById('typing');

  // As large as the window lets it be, in device pixels: the largest whole multiple of the
  // picture that fits, where that fills at least 85% of the room's limiting side (every picture
  // pixel a crisp square), and otherwise as large as fits, its shape kept, as the window does
  // (window/picture_layout.cpp). The canvas has one pixel to each device pixel and the program
  // scales the picture into them, sharp at any size (web/web_picture.cpp): the browser scales
  // nothing. The room is no larger than the screen, so that a window larger than the screen costs
  // no more than the screen can show; Chromium gives the screen's size unzoomed, so it is taken
  // at no fewer than one device pixel to a CSS pixel, lest a page zoomed out shrink the picture.
  // A note under the picture takes its own line.
  function pictureSize(roomWidth, roomHeight) {
    const whole = Math.min(Math.floor(roomWidth / pictureWidth),
        Math.floor(roomHeight / pictureHeight));
    const widthLimits = roomWidth * pictureHeight <= roomHeight * pictureWidth;
    const side = whole * (widthLimits ? pictureWidth : pictureHeight);
    if (whole >= 1 && 100 * side >= 85 * (widthLimits ? roomWidth : roomHeight)) {
      return [pictureWidth * whole, pictureHeight * whole];
    }
    return widthLimits ? [roomWidth, Math.floor((roomWidth * pictureHeight) / pictureWidth)]
      : [Math.floor((roomHeight * pictureWidth) / pictureHeight), roomHeight];
  }
  let canvasEmptied = false;
  function fitPicture() {
    const ratio = window.devicePixelRatio || 1;
    const lineHeight = [soundNote, restartLine, optionLine].filter((line) => !line.hidden)
        .reduce((height, line) => height + line.getBoundingClientRect().height, 0);
    const screenRatio = Math.max(ratio, 1);
    const roomWidth = Math.min(window.innerWidth * ratio, screen.width * screenRatio);
    const roomHeight = Math.min((window.innerHeight - lineHeight) * ratio,
        screen.height * screenRatio);
    const [width, height] = pictureSize(Math.max(Math.floor(roomWidth), 1),
        Math.max(Math.floor(roomHeight), 1)).map((side) => Math.max(side, 1));
    // A canvas given any size, even its own, loses what it showed, and the program draws it
    // anew: only a new size is given.
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      canvasEmptied = true;
      if (running) {
        running.wake();
      }
    }
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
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

  // The notes under the picture say what to do with what the screen has: a finger, or a mouse
  // and keys.
  const touchScreen = window.matchMedia('(pointer: coarse)');
  function wordNotes() {
    const touch = touchScreen.matches;
    soundNote.textContent = touch ? 'tap for sound' : 'click or press a key for sound';
    restartLine.textContent = touch ? 'The clock has stopped. Tap to start it again.'
      : 'The clock has stopped. Press a key or click to start it again.';
  }

  const sound = makePageSound((shown) => {
    if (soundNote.hidden === shown) {
      soundNote.hidden = !shown;
      fitPicture();
    }
  });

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
    let timer = null;
    let picture = null;
    let dropped = false;
    const wake = () => {
      if (wakeWait) {
        wakeWait();
      }
    };
    return {
      hidden: () => document.hidden,
      touchScreen: () => touchScreen.matches,
      // The canvas's size, and whether it lost what it showed since the program last asked.
      canvas() {
        const emptied = canvasEmptied;
        canvasEmptied = false;
        return [canvas.width, canvas.height, emptied];
      },
      // Pixels of the program's for an area of the canvas: a view of its memory, not a copy.
      show(heap, pointer, x, y, width, height) {
        if (!dropped) {
          const pixels = new Uint8ClampedArray(heap.buffer, pointer, width * height * 4);
          context.putImageData(new ImageData(pixels, width, height), x, y);
        }
      },
      // Once a pass has drawn, the canvas's "picture" event offers the 640x480 picture it shows
      // scaled, as the program holds it (a view of its memory, which never moves): the page's
      // tests read the cells from it.
      drawn(heap, pointer) {
        if (dropped) {
          return;
        }
        if (!picture || picture.data.buffer !== heap.buffer || picture.data.byteOffset !== pointer) {
          picture = new ImageData(new Uint8ClampedArray(heap.buffer, pointer,
              pictureWidth * pictureHeight * 4), pictureWidth, pictureHeight);
        }
        canvas.dispatchEvent(new CustomEvent('picture', {detail: picture}));
      },
      // Until the time in milliseconds has passed (never, when negative), a key arrives, or
      // the page shows again after it was hidden.
      wait(milliseconds) {
        return new Promise((resolve) => {
          if (dropped) {
            return;
          }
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
      // A tap on a cell of the picture, {row, column} from 1, or 0 and 0 beside it; the program
      // makes it the key it stands for.
      tap(cell) {
        if (keys.length < 64) {
          keys.push({tap: cell});
        }
        wake();
      },
      wake,
      tone(frequency, seconds) {
        if (!dropped) {
          sound.tone(frequency, seconds);
        }
      },
      silence() {
        if (!dropped) {
          sound.silence();
        }
      },
      // Given up for a clock with other options: from here on the program waits for good, and
      // the page drops it and its memory, as after Y.
      drop() {
        dropped = true;
        clearTimeout(timer);
        wakeWait = null;
        sound.silence();
      },
      ended() {
        if (dropped) {
          return;
        }
        running = null;
        screenAwake.release();
        restartLine.hidden = false;
        fitPicture();
      },
      refusedOptions(text) {
        if (dropped) {
          return;
        }
        optionLine.textContent = text;
        optionLine.hidden = false;
        fitPicture();
      },
    };
  }

  // The clock's options, from the page's address as a command line would give them:
  // index.html?24-hour&date&zone=Asia/Tokyo&colour=yellow&alarm=07:30, or ?timer=25m or
  // ?stopwatch, and ?quiet-hours=22:00-07:00; kept from the last address that gave any, or set
  // in the settings view (web/page_settings.js). The clock itself says which values it cannot
  // use. As on a command line, the last of an option given twice holds. A NUL (%00) would end the
  // program's text early, and a value cut short could be a good one: it is passed as U+FFFD,
  // which no good value holds. The world clock's zones come as a list, each a --world of its own,
  // in order: ?world=America/New_York,Asia/Tokyo=Office. The names of the parameters of the
  // address that the page does not know (a typo) follow a "--", for the clock to name them too;
  // those that sites add to follow their visitors are no concern of the clock's.
  const optionNames = ['24-hour', 'date', 'zone', 'colour', 'color', 'alarm', 'timer',
    'stopwatch', 'quiet-hours', 'world'];
  const pageNames = ['default'];  // the page's own: it forgets the kept options
  const switches = new Set(['24-hour', 'date', 'stopwatch']);
  const trackingNames = new Set(['fbclid', 'gclid', 'gclsrc', 'dclid', 'gbraid', 'wbraid',
    'msclkid', 'yclid', 'twclid', 'ttclid', 'igshid', 'li_fat_id', 'mc_cid', 'mc_eid', '_ga',
    '_gl', '_hsenc', '_hsmi', 'mkt_tok', 'oly_anon_id', 'oly_enc_id', 'rb_clickid', 's_cid',
    'vero_id', 'wickedid']);
  const tracking = (name) => name.toLowerCase().startsWith('utm_') ||
    trackingNames.has(name.toLowerCase());
  const keptOptions = makeKeptOptions(optionNames);
  let options = keptOptions.starting();
  function clockArguments() {
    const withoutNul = (value) => value.replaceAll('\0', '\uFFFD');
    const single = optionNames.filter((name) => name !== 'world' && options.has(name));
    const arguments_ = single.map((name) => {
      const value = withoutNul(options.getAll(name).at(-1));
      return switches.has(name) && value === '' ? `--${name}` : `--${name}=${value}`;
    });
    const worlds = options.getAll('world').flatMap((list) => list.split(','));
    const given = arguments_.concat(worlds.map((world) => `--world=${withoutNul(world)}`));
    const address = new URLSearchParams(window.location.search);
    const unknown = [...new Set(address.keys())]
        .filter((name) => !optionNames.includes(name) && !pageNames.includes(name) &&
          !tracking(name))
        .map(withoutNul);
    return unknown.length > 0 ? [...given, '--', ...unknown] : given;
  }

  let running = null;  // the page side of the program that runs, if one does

  const screenAwake = makeScreenAwake(() => running !== null);

  function startClock() {
    restartLine.hidden = true;
    optionLine.hidden = true;
    fitPicture();
    running = programPage();
    screenAwake.hold();
    const options = {page: running, arguments: clockArguments()};
    // The module (blockclock.js, most of the page's bytes) comes beside the page's own scripts,
    // so that the page shows before it is there; the first clock starts once it is.
    if (typeof createBlockclock === 'function') {
      createBlockclock(options);
    } else {
      document.getElementById('module').addEventListener('load', () => createBlockclock(options),
          {once: true});
    }
  }

  // New options start the clock again at once, as an address with them would, and are kept.
  function restartWith(chosen) {
    options = chosen;
    keptOptions.keep(options);
    if (running) {
      running.drop();
    }
    startClock();
  }
  const settings = makeSettingsView(document.getElementById('settings'), () => options,
      restartWith, () => holdFocus());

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
    // The settings view's keys are its own, Esc among them: none is the clock's.
    if (settings.shown()) {
      return;
    }
    if (settings.opensOn(event)) {
      event.preventDefault();
      settings.open();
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
  // Not while the settings view holds it.
  const holdFocus = () => {
    if (!settings.shown()) {
      typing.focus({preventScroll: true});
    }
  };
  window.addEventListener('focus', holdFocus);
  typing.addEventListener('blur', () => setTimeout(holdFocus));
  document.addEventListener('click', () => {
    if (taps.justTouched()) {
      return;
    }
    holdFocus();
    sound.allow();
    if (!running && !restartLine.hidden) {
      startClock();
    }
  });
  // In fullscreen Esc would leave fullscreen before the clock saw it; where the browser lets a
  // page keep Esc, it goes to the clock, and holding it down leaves fullscreen.
  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().then(() => {
        if (navigator.keyboard && navigator.keyboard.lock) {
          navigator.keyboard.lock(['Escape']).catch(() => {});
        }
      }, () => {});
    }
  }
  document.addEventListener('dblclick', () => {
    if (!taps.justTouched()) {
      toggleFullscreen();
    }
  });

  // A tap stands for a key as the program decides from the cell under it (web/web_taps.cpp);
  // once the clock was left a tap starts it again.
  const taps = makeTaps((x, y) => {
    if (running) {
      running.tap(cellUnder(x, y));
    } else if (!restartLine.hidden) {
      startClock();
    }
  }, toggleFullscreen, () => {
    holdFocus();
    sound.allow();
  }, () => settings.open());
  function cellUnder(x, y) {
    const box = canvas.getBoundingClientRect();
    const column = Math.floor(((x - box.left) / box.width) * pictureColumns) + 1;
    const row = Math.floor(((y - box.top) / box.height) * pictureRows) + 1;
    const inside = column >= 1 && column <= pictureColumns && row >= 1 && row <= pictureRows;
    return inside ? {row, column} : {row: 0, column: 0};
  }
  // Nothing is drawn while the page is hidden; once it shows, the program's wait is cut short
  // so that the face is whole at once.
  document.addEventListener('visibilitychange', () => {
    if (!document.hidden && running) {
      running.wake();
      screenAwake.hold();
    }
  });
  window.addEventListener('resize', fitPicture);

  // A page that is served can be installed as an app (its manifest), and after one visit it
  // opens with no network: sw.js (web/sw.js.in) keeps its files. A page opened from disk has
  // neither: it may not fetch a manifest, and has no service worker, nor needs one; nor does a
  // page served insecurely, which has no navigator.serviceWorker.
  if (location.protocol !== 'file:') {
    const manifest = document.createElement('link');
    manifest.rel = 'manifest';
    manifest.href = 'manifest.webmanifest';
    document.head.append(manifest);
    if (navigator.serviceWorker) {
      navigator.serviceWorker.register('sw.js').catch(() => {});
    }
  }

  touchScreen.addEventListener('change', wordNotes);
  wordNotes();
  watchPixelRatio();
  fitPicture();
  document.body.classList.remove('unsized');
  holdFocus();
  startClock();
})();
