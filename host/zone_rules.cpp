#include "host/zone_rules.h"

#include <algorithm>
#include <array>

namespace {
// Reads big-endian numbers off the front of the file; `failed` once it has run past the end.
struct FileReader {
  std::string_view rest;
  bool failed = false;

  std::string_view bytes(std::size_t count) {
    if (failed || rest.size() < count) {
      failed = true;
      return {};
    }
    const std::string_view taken = rest.substr(0, count);
    rest.remove_prefix(count);
    return taken;
  }
  std::uint64_t unsignedNumber(std::size_t size) {
    std::uint64_t value = 0;
    for (const char byte : bytes(size)) {
      value = value << 8 | static_cast<unsigned char>(byte);
    }
    return value;
  }
  // A two's complement number of 4 or 8 bytes: a shorter one is widened with its sign, and the
  // conversion to a signed number keeps every bit (C++20 defines it so).
  std::int64_t signedNumber(std::size_t size) {
    std::uint64_t value = unsignedNumber(size);
    const std::size_t bits = size * 8;
    if (bits < 64 && (value >> (bits - 1) & 1) != 0) {
      value |= ~std::uint64_t{0} << bits;
    }
    return static_cast<std::int64_t>(value);
  }
};

// The header's counts, in the order the file gives them.
struct Counts {
  std::uint64_t utIndicators, standardIndicators, leapSeconds, changes, types, abbreviationBytes;
};

// The header: "TZif", the version, 15 bytes kept for later, the six counts.
std::optional<std::pair<char, Counts>> readHeader(FileReader& file) {
  if (file.bytes(4) != "TZif") {
    return std::nullopt;
  }
  const auto version = static_cast<char>(file.unsignedNumber(1));
  file.bytes(15);
  std::array<std::uint64_t, 6> numbers{};
  for (std::uint64_t& number : numbers) {
    number = file.unsignedNumber(4);
  }
  if (file.failed) {
    return std::nullopt;
  }
  return std::pair{version,
                   Counts{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]}};
}

// Every zone has at least one local time type (this reader takes up to 256), with its
// abbreviation; the two indicator lists are one a type or none.
bool countsOfAZone(const Counts& counts) {
  return counts.types != 0 && counts.types <= 256 && counts.abbreviationBytes != 0 &&
         (counts.utIndicators == 0 || counts.utIndicators == counts.types) &&
         (counts.standardIndicators == 0 || counts.standardIndicators == counts.types);
}

// The bytes of a data block whose instants take `timeSize` bytes.
std::uint64_t blockSize(const Counts& counts, std::uint64_t timeSize) {
  return counts.changes * (timeSize + 1) + counts.types * 6 + counts.abbreviationBytes +
         counts.leapSeconds * (timeSize + 4) + counts.standardIndicators + counts.utIndicators;
}
}  // namespace

std::optional<ZoneRules> ZoneRules::fromFile(std::string_view bytes) {
  FileReader file{bytes};
  std::optional<std::pair<char, Counts>> header = readHeader(file);
  if (!header || !countsOfAZone(header->second)) {
    return std::nullopt;
  }
  // From version 2 on, the first block (of 32-bit instants) is there for older readers only, and
  // a second header and block of 64-bit instants follow it, then the rule for later times.
  const bool laterVersion = header->first >= '2';
  if (laterVersion) {
    if (blockSize(header->second, 4) > file.rest.size()) {
      return std::nullopt;
    }
    file.bytes(blockSize(header->second, 4));
    header = readHeader(file);
    if (!header || !countsOfAZone(header->second)) {
      return std::nullopt;
    }
  }
  const Counts counts = header->second;
  const std::size_t timeSize = laterVersion ? 8 : 4;
  if (blockSize(counts, timeSize) > file.rest.size()) {
    return std::nullopt;
  }
  ZoneRules rules;
  for (std::uint64_t i = 0; i < counts.changes; ++i) {
    rules.changes_.push_back(file.signedNumber(timeSize));
  }
  std::vector<std::uint8_t> typeOfChange;
  for (std::uint64_t i = 0; i < counts.changes; ++i) {
    typeOfChange.push_back(static_cast<std::uint8_t>(file.unsignedNumber(1)));
  }
  std::vector<std::int32_t> offsetOfType;
  for (std::uint64_t i = 0; i < counts.types; ++i) {
    offsetOfType.push_back(static_cast<std::int32_t>(file.signedNumber(4)));
    file.bytes(2);  // whether it is summer time, and its abbreviation
  }
  file.bytes(counts.abbreviationBytes);
  for (std::uint64_t i = 0; i < counts.leapSeconds; ++i) {
    const std::int64_t at = file.signedNumber(timeSize);
    rules.leapSeconds_.push_back({at, file.signedNumber(4)});
  }
  file.bytes(counts.standardIndicators + counts.utIndicators);
  if (file.failed || !std::is_sorted(rules.changes_.begin(), rules.changes_.end()) ||
      std::any_of(typeOfChange.begin(), typeOfChange.end(),
                  [&](std::uint8_t type) { return type >= counts.types; })) {
    return std::nullopt;
  }
  for (const std::uint8_t type : typeOfChange) {
    rules.offsetFromChange_.push_back(offsetOfType[type]);
  }
  // Before the first change, the first type holds.
  rules.offsetBeforeChanges_ = offsetOfType[0];
  // After the 64-bit block, the rule for the times after the last change, between two line
  // ends: a file that stops before them was cut short (the C library would take it for UTC).
  if (laterVersion) {
    const std::size_t end = file.bytes(1) == "\n" ? file.rest.find('\n') : std::string_view::npos;
    if (end == std::string_view::npos) {
      return std::nullopt;
    }
    // A rule this reader cannot take leaves the last change's offset in force.
    rules.ruleAfterChanges_ = PosixZoneRule::parse(file.rest.substr(0, end));
  }
  return rules;
}

std::int32_t ZoneRules::offsetAt(std::int64_t at) const {
  const auto after = std::upper_bound(changes_.begin(), changes_.end(), at);
  if (after == changes_.begin()) {
    return changes_.empty() && ruleAfterChanges_
               ? static_cast<std::int32_t>(
                     ruleAfterChanges_->offsetAt(std::chrono::sys_seconds(std::chrono::seconds(at)))
                         .count())
               : offsetBeforeChanges_;
  }
  if (after == changes_.end() && ruleAfterChanges_) {
    return static_cast<std::int32_t>(
        ruleAfterChanges_->offsetAt(std::chrono::sys_seconds(std::chrono::seconds(at))).count());
  }
  return offsetFromChange_[static_cast<std::size_t>(after - changes_.begin() - 1)];
}

std::chrono::local_seconds ZoneRules::localTimeAt(std::chrono::sys_seconds at) const {
  const std::int64_t instant = at.time_since_epoch().count();
  std::int64_t leapCorrection = 0;
  for (const LeapSecond& leap : leapSeconds_) {
    if (leap.at <= instant) {
      leapCorrection = leap.correction;
    }
  }
  return std::chrono::local_seconds(
      std::chrono::seconds(instant + offsetAt(instant) - leapCorrection));
}
