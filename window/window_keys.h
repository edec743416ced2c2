#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The key text of a key press that brings no text of its own (Esc, Enter, Backspace, Tab,
// Ctrl+letter, the cursor, editing and function keys, Alt+letter), from SDL's key code and
// modifier bits; empty for every other key, whose character comes as text input.
std::string keyTextForKeyPress(std::int32_t keycode, std::uint16_t modifiers);

// The keys of typed text (UTF-8): each character the code page has, as its code; characters it
// lacks, and those it has only among the control codes 1 to 31, are dropped.
std::vector<std::string> keyTextsForTypedText(std::string_view utf8);
