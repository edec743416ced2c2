#include "display/text_ops.h"

#include <climits>

int leadingValue(std::string_view text) {
  long long value = 0;
  bool negative = false;
  bool signAllowed = true;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      continue;
    }
    if (signAllowed && (c == '-' || c == '+')) {
      negative = c == '-';
      signAllowed = false;
      continue;
    }
    if (c < '0' || c > '9') {
      break;
    }
    signAllowed = false;
    // Saturate rather than overflow on an absurdly long number.
    value = value > INT_MAX ? value : value * 10 + (c - '0');
  }
  if (value > INT_MAX) {
    value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

std::string leftText(std::string_view text, std::size_t n) {
  return std::string(text.substr(0, n));
}

std::string rightText(std::string_view text, std::size_t n) {
  return std::string(n >= text.size() ? text : text.substr(text.size() - n));
}
