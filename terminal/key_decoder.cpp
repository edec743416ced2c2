#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "services/pc_keyboard.h"
#include "services/text_console.h"

namespace {
constexpr unsigned char escapeByte = 0x1B;
constexpr unsigned char deleteByte = 0x7F;
// Real keys send a few parameter bytes at most; anything longer is junk, and keeping it would
// let the buffer grow without end.
constexpr std::size_t maxSequenceLength = 32;
// An X10 mouse report: ESC [ M, then the button, the column and the row, one byte each.
constexpr int mouseReportBytes = 3;

struct KeySequence {
  std::string_view bytes;
  std::uint8_t scanCode;
};

// The keys' escape sequences as xterm, the VT220 and the Linux console send them; a new
// terminal's key is a new row. A sequence is looked up without its parameters, which are
// modifiers (ESC [ 1 ; 5 A is Ctrl+Up, and the PC key is the same key), save the number of
// ESC [ number ~, which names the key.
// clang-format off
constexpr auto keySequences = std::to_array<KeySequence>({
    // The cursor keys, Home and End: ESC [ in the normal mode, ESC O in the application mode.
    {"\033[A", scanUp},    {"\033OA", scanUp},
    {"\033[B", scanDown},  {"\033OB", scanDown},
    {"\033[C", scanRight}, {"\033OC", scanRight},
    {"\033[D", scanLeft},  {"\033OD", scanLeft},
    {"\033[H", scanHome},  {"\033OH", scanHome},
    {"\033[F", scanEnd},   {"\033OF", scanEnd},
    // F1 to F4 as xterm sends them.
    {"\033OP", scanF1}, {"\033[P", scanF1},
    {"\033OQ", scanF2}, {"\033[Q", scanF2},
    {"\033OR", scanF3}, {"\033[R", scanF3},
    {"\033OS", scanF4}, {"\033[S", scanF4},
    {"\033[Z", scanShiftTab},
    // The VT220's editing and function keys.
    {"\033[1~", scanHome},   {"\033[7~", scanHome},
    {"\033[4~", scanEnd},    {"\033[8~", scanEnd},
    {"\033[2~", scanInsert}, {"\033[3~", scanDelete},
    {"\033[5~", scanPageUp}, {"\033[6~", scanPageDown},
    {"\033[11~", scanF1}, {"\033[12~", scanF2}, {"\033[13~", scanF3}, {"\033[14~", scanF4},
    {"\033[15~", scanF5}, {"\033[17~", scanF6}, {"\033[18~", scanF7}, {"\033[19~", scanF8},
    {"\033[20~", scanF9}, {"\033[21~", scanF10}, {"\033[23~", scanF11}, {"\033[24~", scanF12},
    // The Linux console's F1 to F5.
    {"\033[[A", scanF1}, {"\033[[B", scanF2}, {"\033[[C", scanF3}, {"\033[[D", scanF4},
    {"\033[[E", scanF5},
});
// clang-format on

// Alt+O sends ESC O, the same bytes that start an SS3 sequence.
constexpr std::uint8_t scanAltO = *altScanCode('O');

void pushSequenceKey(std::string_view sequence, std::vector<std::string>& keys) {
  const auto found = std::ranges::find(keySequences, sequence, &KeySequence::bytes);
  if (found != keySequences.end()) {
    keys.push_back(scanKeyText(found->scanCode));
  }
}

bool isFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isParameterByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }

// The first parameter of a sequence made only of digits and ';' (0 when it is empty), or
// nothing when the sequence holds anything else: private modes, mouse reports, intermediates.
std::optional<int> firstParameter(const std::string& parameters) {
  int value = 0;
  bool inFirst = true;
  for (const char c : parameters) {
    if (c == ';') {
      inFirst = false;
    } else if (c >= '0' && c <= '9') {
      // Capped so a long run of digits cannot overflow; no key has a number near the cap.
      if (inFirst && value < 10000) {
        value = value * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  return value;
}
}  // namespace

void KeyDecoder::feed(std::string_view bytes, std::vector<std::string>& keys) {
  for (const char c : bytes) {
    take(static_cast<unsigned char>(c), keys);
  }
}

void KeyDecoder::timeOut(std::vector<std::string>& keys) {
  if (state_ == State::escape) {
    keys.push_back(charText(escCode));
  } else if (state_ == State::ss3 && sequence_.empty() && !sequenceTooLong_) {
    // Only the quiet after ESC O tells Alt+O from the start of an SS3 sequence. A lone ESC [ is
    // dropped instead: Alt+[ is no key of the PC.
    keys.push_back(scanKeyText(scanAltO));
  }
  state_ = State::ground;
}

bool KeyDecoder::pending() const { return state_ != State::ground; }

void KeyDecoder::take(unsigned char byte, std::vector<std::string>& keys) {
  switch (state_) {
    case State::ground:
      break;
    case State::escape:
      takeEscaped(byte, keys);
      return;
    case State::csi:
    case State::ss3:
      takeSequence(byte, keys);
      return;
    case State::linuxFunction:
      takeLinuxFunction(byte, keys);
      return;
    case State::mouse:
      if (byte < 0x20) {
        state_ = State::ground;
        take(byte, keys);
      } else if (--mouseBytesLeft_ == 0) {
        state_ = State::ground;
      }
      return;
    case State::utf8:
      takeUtf8(byte, keys);
      return;
  }
  if (byte == 0) {
    return;
  }
  if (byte == escapeByte) {
    state_ = State::escape;
  } else if (byte == deleteByte) {
    // The Backspace key of a terminal sends DEL; the PC's sends its own code.
    keys.push_back(charText(backspaceCode));
  } else if (byte < 0x80) {
    keys.emplace_back(1, static_cast<char>(byte));
  } else {
    startUtf8(byte, false);
  }
}

void KeyDecoder::takeEscaped(unsigned char byte, std::vector<std::string>& keys) {
  if (byte == '[' || byte == 'O') {
    state_ = byte == '[' ? State::csi : State::ss3;
    sequence_.clear();
    sequenceTooLong_ = false;
    return;
  }
  if (byte == escapeByte) {
    // The first ESC had nothing after it, so it was the Esc key; this one starts afresh.
    keys.push_back(charText(escCode));
    return;
  }
  state_ = State::ground;
  if (const std::optional<std::uint8_t> scanCode = altScanCode(static_cast<char>(byte))) {
    keys.push_back(scanKeyText(*scanCode));
  } else if (byte >= 0x80) {
    startUtf8(byte, true);
  }
  // Any other Alt+key has no PC scan code and is dropped whole; it is not an Esc.
}

void KeyDecoder::takeSequence(unsigned char byte, std::vector<std::string>& keys) {
  if (isParameterByte(byte)) {
    if (sequence_.size() < maxSequenceLength) {
      sequence_ += static_cast<char>(byte);
    } else {
      sequenceTooLong_ = true;
    }
    return;
  }
  if (isFinalByte(byte)) {
    if (state_ == State::csi && byte == '[' && sequence_.empty()) {
      state_ = State::linuxFunction;
      return;
    }
    finishSequence(byte, keys);
    return;
  }
  // A control byte or a byte past ASCII cannot be part of a sequence: the sequence is dropped
  // and the byte counts on its own, so a key typed after a garbled sequence is not lost.
  state_ = State::ground;
  take(byte, keys);
}

// ESC [ [ and one letter; any other printable byte ends it as an unknown key.
void KeyDecoder::takeLinuxFunction(unsigned char byte, std::vector<std::string>& keys) {
  state_ = State::ground;
  if (byte < 0x20 || byte > 0x7E) {
    take(byte, keys);
    return;
  }
  pushSequenceKey(std::string("\033[[") + static_cast<char>(byte), keys);
}

void KeyDecoder::finishSequence(unsigned char finalByte, std::vector<std::string>& keys) {
  const bool isCsi = state_ == State::csi;
  state_ = State::ground;
  if (sequenceTooLong_) {
    return;
  }
  if (isCsi && finalByte == 'M' && sequence_.empty()) {
    state_ = State::mouse;
    mouseBytesLeft_ = mouseReportBytes;
    return;
  }
  const std::optional<int> first = firstParameter(sequence_);
  if (!first) {
    return;
  }
  std::string sequence = isCsi ? "\033[" : "\033O";
  if (isCsi && finalByte == '~') {
    sequence += std::to_string(*first);
  }
  sequence += static_cast<char>(finalByte);
  pushSequenceKey(sequence, keys);
}

void KeyDecoder::startUtf8(unsigned char byte, bool dropCharacter) {
  utf8_ = Utf8Reader{};
  dropCharacter_ = dropCharacter;
  state_ = utf8_.take(byte) == Utf8Reader::Step::more ? State::utf8 : State::ground;
}

void KeyDecoder::takeUtf8(unsigned char byte, std::vector<std::string>& keys) {
  switch (utf8_.take(byte)) {
    case Utf8Reader::Step::more:
      return;
    case Utf8Reader::Step::cutShort:
      state_ = State::ground;
      take(byte, keys);
      return;
    case Utf8Reader::Step::refused:
      state_ = State::ground;
      return;
    case Utf8Reader::Step::character:
      break;
  }
  state_ = State::ground;
  if (dropCharacter_) {
    return;
  }
  if (const std::optional<std::uint8_t> code = typedCp437(utf8_.character())) {
    keys.emplace_back(1, static_cast<char>(*code));
  }
}
