#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "display/face_options.h"
#include "display/time_reading.h"

// The glyph set a field's keys are looked up in.
enum class GlyphSet {
  hours,   // the 12-hour dial's glyphs, keyed by the numbers "0" to "12"
  digits,  // the ten digits, keyed by "0" to "9"
};

// One place of a big glyph on rows 10 to 16: where its value comes from, the keys it tries in
// order (a value that matches none draws nothing), and the columns it owns. A glyph narrower
// than the field leaves the rest of the field blank.
struct BigField {
  std::string (*value)(const TimeReading& reading);
  GlyphSet glyphs;
  std::span<const std::string_view> keys;
  int left;
  int right;
};

// Where the big fields and the two colons stand, and whether the day-half word (the A or P, and
// the M) is part of the face.
struct FaceLayout {
  std::span<const BigField> fields;
  std::array<int, 2> colonColumns;
  bool dayHalf;
};

// The default face's layout, the 24-hour one, or, for a count (whichever the dial), the six digits
// of the 24-hour one with hours up to 99.
const FaceLayout& faceLayout(const FaceOptions& face);
