#include "terminal/key_decoder.h"

#include <array>
#include <cstddef>
#include <optional>

#include "services/cp437.h"

namespace {
constexpr unsigned char escapeByte = 0x1B;
constexpr unsigned char deleteByte = 0x7F;
// Real keys send a few parameter bytes at most; anything longer is junk, and keeping it would
// let the buffer grow without end.
constexpr std::size_t maxSequenceLength = 32;
// An X10 mouse report: ESC [ M, then the button, the column and the row, one byte each.
constexpr int mouseReportBytes = 3;

// PC scan codes of the keys without a character.
constexpr int scanShiftTab = 15;
constexpr int scanF1 = 59;
constexpr int scanF6 = 64;
constexpr int scanHome = 71;
constexpr int scanUp = 72;
constexpr int scanPageUp = 73;
constexpr int scanLeft = 75;
constexpr int scanRight = 77;
constexpr int scanEnd = 79;
constexpr int scanDown = 80;
constexpr int scanPageDown = 81;
constexpr int scanInsert = 82;
constexpr int scanDelete = 83;
constexpr int scanF11 = 133;
constexpr int scanF12 = 134;
constexpr int scanAltO = 24;
constexpr int scanAlt1 = 120;
constexpr int scanAlt0 = 129;
constexpr int scanAltMinus = 130;
constexpr int scanAltEquals = 131;

// The scan code of each letter's key, a to z, which is what Alt+letter reports.
// clang-format off
constexpr std::array<int, 26> letterScanCodes = {
  // a   b   c   d   e   f   g   h   i   j   k   l   m
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
  // n   o   p   q   r   s   t   u   v   w   x   y   z
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};
// clang-format on

std::string scanKey(int scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

bool isFinalByte(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isParameterByte(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }

// The keys that both CSI and SS3 sequences end with a letter for.
std::optional<int> letterFinalKey(unsigned char finalByte) {
  switch (finalByte) {
    case 'A':
      return scanUp;
    case 'B':
      return scanDown;
    case 'C':
      return scanRight;
    case 'D':
      return scanLeft;
    case 'H':
      return scanHome;
    case 'F':
      return scanEnd;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return scanF1 + (finalByte - 'P');
    default:
      return std::nullopt;
  }
}

// The VT220-style keys, ESC [ number ~.
std::optional<int> tildeKey(int number) {
  switch (number) {
    case 1:
    case 7:
      return scanHome;
    case 2:
      return scanInsert;
    case 3:
      return scanDelete;
    case 4:
    case 8:
      return scanEnd;
    case 5:
      return scanPageUp;
    case 6:
      return scanPageDown;
    case 23:
      return scanF11;
    case 24:
      return scanF12;
    default:
      break;
  }
  if (number >= 11 && number <= 15) {
    return scanF1 + (number - 11);
  }
  if (number >= 17 && number <= 21) {
    return scanF6 + (number - 17);
  }
  return std::nullopt;
}

std::optional<int> altKey(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') {
    return letterScanCodes[static_cast<std::size_t>(byte - 'a')];
  }
  if (byte >= 'A' && byte <= 'Z') {
    return letterScanCodes[static_cast<std::size_t>(byte - 'A')];
  }
  if (byte >= '1' && byte <= '9') {
    return scanAlt1 + (byte - '1');
  }
  switch (byte) {
    case '0':
      return scanAlt0;
    case '-':
      return scanAltMinus;
    case '=':
      return scanAltEquals;
    default:
      return std::nullopt;
  }
}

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
    keys.emplace_back(1, static_cast<char>(escapeByte));
  } else if (state_ == State::ss3 && sequence_.empty() && !sequenceTooLong_) {
    // Alt+O sends ESC O, the same bytes that start an SS3 sequence; only the quiet after it
    // tells them apart. A lone ESC [ is dropped instead: Alt+[ is no key of the PC.
    keys.push_back(scanKey(scanAltO));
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
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E') {
        keys.push_back(scanKey(scanF1 + (byte - 'A')));
      } else if (byte < 0x20 || byte > 0x7E) {
        take(byte, keys);
      }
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
    // The Backspace key of a terminal sends DEL; the PC's sends code 8.
    keys.emplace_back(1, '\b');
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
    keys.emplace_back(1, static_cast<char>(escapeByte));
    return;
  }
  state_ = State::ground;
  if (const std::optional<int> scanCode = altKey(byte)) {
    keys.push_back(scanKey(*scanCode));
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
  // Modifier parameters (ESC [ 1 ; 5 A for Ctrl+Up) are ignored: the PC key is the same key.
  const std::optional<int> first = firstParameter(sequence_);
  if (!first) {
    return;
  }
  std::optional<int> scanCode;
  if (isCsi && finalByte == '~') {
    scanCode = tildeKey(*first);
  } else if (isCsi && finalByte == 'Z') {
    scanCode = scanShiftTab;
  } else {
    scanCode = letterFinalKey(finalByte);
  }
  if (scanCode) {
    keys.push_back(scanKey(*scanCode));
  }
}

void KeyDecoder::startUtf8(unsigned char byte, bool dropCharacter) {
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (byte >= 0xC2 && byte <= 0xDF) {
    utf8Left_ = 1;
    codePoint_ = byte & 0x1Fu;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    utf8Left_ = 2;
    codePoint_ = byte & 0x0Fu;
    if (byte == 0xE0) {
      utf8Low_ = 0xA0;  // below it the form is overlong
    } else if (byte == 0xED) {
      utf8High_ = 0x9F;  // above it lie the surrogates
    }
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    utf8Left_ = 3;
    codePoint_ = byte & 0x07u;
    if (byte == 0xF0) {
      utf8Low_ = 0x90;  // below it the form is overlong
    } else if (byte == 0xF4) {
      utf8High_ = 0x8F;  // above it lies what is past U+10FFFF
    }
  } else {
    // A stray continuation byte, or a lead byte that only overlong or too-large forms use.
    state_ = State::ground;
    return;
  }
  dropCharacter_ = dropCharacter;
  state_ = State::utf8;
}

void KeyDecoder::takeUtf8(unsigned char byte, std::vector<std::string>& keys) {
  if (byte < utf8Low_ || byte > utf8High_) {
    state_ = State::ground;
    take(byte, keys);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3Fu);
  utf8Low_ = 0x80;
  utf8High_ = 0xBF;
  if (--utf8Left_ > 0) {
    return;
  }
  state_ = State::ground;
  if (dropCharacter_) {
    return;
  }
  // Codes below 32 are the control keys (Enter is 13, Esc 27); a pasted symbol that the code
  // page keeps there, such as ♪ or ←, must not act as one.
  const std::optional<std::uint8_t> code = unicodeToCp437(codePoint_);
  if (code && *code >= 0x20) {
    keys.emplace_back(1, static_cast<char>(*code));
  }
}
