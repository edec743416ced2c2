'use strict';
// The clock's options kept, and set on the page. An installed page starts from its manifest's
// index.html, without the query it was installed with, and a phone's full-screen app has no
// address bar to type one into: so the options of the last address that gave any are kept in
// the browser and used whenever the page opens with none, and a small settings view sets them
// on the page itself. The options are URLSearchParams, as the address gives them.

// The options the page starts with, and the keeping of them. `optionNames` are the query's
// names that are the clock's options; an address with any of them replaces what was kept, and
// ?default forgets it. Where the browser keeps nothing (storage turned off), the address alone
// holds.
function makeKeptOptions(optionNames) {
  // One clock's folder is one clock, whether it was opened as the folder or as its index.html.
  const storageKey = `blockclock options ${new URL('.', window.location.href).pathname}`;
  const read = () => {
    try {
      return window.localStorage.getItem(storageKey) || '';
    } catch {
      return '';
    }
  };
  const write = (text) => {
    try {
      window.localStorage.setItem(storageKey, text);
    } catch {
      // Nothing kept: the next start without options shows the default face.
    }
  };
  // Only the clock's options, in their order, and each as often as it was given: the last holds.
  const clockOptions = (query) => new URLSearchParams(
      [...query].filter(([name]) => optionNames.includes(name)));
  // As an address writes them: a switch by its name alone, a zone's / and an alarm's : as such.
  const queryText = (options) => [...options].map(([name, value]) => (value === ''
    ? encodeURIComponent(name)
    : `${encodeURIComponent(name)}=${encodeURIComponent(value)
        .replaceAll('%2F', '/').replaceAll('%3A', ':')}`)).join('&');

  return {
    starting() {
      const address = new URLSearchParams(window.location.search);
      if (address.has('default')) {
        write('');
        return new URLSearchParams();
      }
      const given = clockOptions(address);
      if (given.size > 0) {
        write(queryText(given));
        return given;
      }
      return clockOptions(new URLSearchParams(read()));
    },

    // Kept for the next start without options, and written into the address, so that a reload
    // starts with these rather than with the address's options from before.
    keep(options) {
      const text = queryText(options);
      write(text);
      try {
        window.history.replaceState(null, '', `${window.location.pathname}${text ? '?' : ''}${text}`);
      } catch {
        // An address the browser will not rewrite keeps its old text; what was kept holds.
      }
    },
  };
}

// The settings view: the <dialog> `view` of index.html. `current()` gives the options the clock
// runs with; `apply(options)` starts it again with new ones; `closed()` runs once the view has
// gone. S opens it (the clock has no use for S), as does a long press (web/page_taps.js); Esc,
// Cancel or Apply close it. Nothing in the view reaches the clock: its keys are the page's to
// keep from the clock (see shown()), and its taps and clicks end at the view.
function makeSettingsView(view, current, apply, closed) {
  const form = view.querySelector('form');
  const field = (name) => form.elements.namedItem(name);
  const zones = field('zone');
  const colours = field('colour');
  const timer = field('timer');
  // The names --colour takes (app/option_values.h); the clock's own colour needs no option.
  const colourNames = ['black', 'blue', 'green', 'cyan', 'red', 'magenta', 'brown', 'light-grey',
    'dark-grey', 'light-blue', 'light-green', 'light-cyan', 'light-red', 'light-magenta',
    'yellow', 'white'];
  const clockColour = 'light-cyan';
  // The options this view sets; any other the clock takes is kept as it was.
  const viewNames = ['24-hour', 'date', 'zone', 'colour', 'alarm', 'timer', 'stopwatch'];

  const choice = (value, text) => {
    const option = document.createElement('option');
    option.value = value;
    option.textContent = text;
    return option;
  };
  for (const name of colourNames) {
    colours.append(choice(name, name));
  }
  // The browser's own list of zones, made once the view is first asked for.
  let zonesListed = false;
  function listZones() {
    if (zonesListed) {
      return;
    }
    zonesListed = true;
    const own = new Intl.DateTimeFormat().resolvedOptions().timeZone;
    zones.append(choice('', `this browser's own (${own})`));
    const names = Intl.supportedValuesOf ? Intl.supportedValuesOf('timeZone') : [];
    for (const name of names) {
      zones.append(choice(name, name));
    }
  }
  // A value the list lacks (a zone under another of its names) is shown as it was given.
  function select(list, value, fallback) {
    if (value && ![...list.options].some((option) => option.value === value)) {
      list.append(choice(value, value));
    }
    list.value = value || fallback;
  }
  const countChosen = () => form.elements.namedItem('count').value;
  function timerTakesDuration() {
    timer.disabled = countChosen() !== 'timer';
    timer.required = !timer.disabled;
  }
  form.addEventListener('change', timerTakesDuration);

  function fill(options) {
    const last = (name) => (options.has(name) ? options.getAll(name).at(-1) : null);
    field('24-hour').checked = options.has('24-hour');
    field('date').checked = options.has('date');
    select(zones, last('zone'), '');
    const colour = last('colour');
    colours.value = colour && colourNames.includes(colour) ? colour : clockColour;
    field('alarm').value = last('alarm') || '';
    const count = options.has('timer') ? 'timer' : options.has('stopwatch') ? 'stopwatch' : '';
    for (const radio of form.elements.namedItem('count')) {
      radio.checked = radio.value === count;
    }
    timer.value = last('timer') || '';
    timerTakesDuration();
  }

  function chosen() {
    const options = new URLSearchParams(
        [...current()].filter(([name]) => !viewNames.includes(name)));
    for (const name of ['24-hour', 'date']) {
      if (field(name).checked) {
        options.append(name, '');
      }
    }
    if (zones.value) {
      options.append('zone', zones.value);
    }
    if (colours.value !== clockColour) {
      options.append('colour', colours.value);
    }
    if (field('alarm').value) {
      options.append('alarm', field('alarm').value);
    }
    if (countChosen() === 'timer') {
      options.append('timer', timer.value.trim());
    } else if (countChosen() === 'stopwatch') {
      options.append('stopwatch', '');
    }
    return options;
  }

  // The buttons close the view with their value; Esc closes it with none.
  view.addEventListener('close', () => {
    if (view.returnValue === 'apply') {
      apply(chosen());
    } else if (view.returnValue === 'default') {
      apply(new URLSearchParams());
    }
    closed();
  });
  for (const type of ['pointerdown', 'pointerup', 'pointercancel', 'click', 'dblclick']) {
    view.addEventListener(type, (event) => event.stopPropagation());
  }

  return {
    shown: () => view.open,

    opensOn: (event) => (event.key === 's' || event.key === 'S') && !event.ctrlKey &&
        !event.altKey && !event.metaKey,

    open() {
      if (view.open) {
        return;
      }
      listZones();
      fill(current());
      view.returnValue = '';
      view.showModal();
    },
  };
}
