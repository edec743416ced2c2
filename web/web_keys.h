#pragma once

#include <string>
#include <string_view>

// One key press as the browser reports it: the key's name or the character it types
// (KeyboardEvent.key: "Escape", "ArrowUp", "F5", "é", "Y") and the modifiers held with it.
struct BrowserKey {
  std::string_view key;
  bool control = false;
  bool alt = false;
  bool shift = false;
};

// The console's key text of a browser key press: the typed character as its code page 437 code
// (é is 130 whatever the keyboard), Esc, Enter, Backspace and Tab as their control codes,
// Ctrl+letter as codes 1 to 26, and the cursor, editing and function keys, Shift+Tab and
// Alt+letter or digit as code 0 and the PC's scan code. Empty for a key the clock has no text
// for: a modifier alone, a dead key, a character the code page lacks.
std::string keyTextForBrowserKey(const BrowserKey& press);
