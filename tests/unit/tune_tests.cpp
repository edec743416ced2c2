#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/tune.h"

using namespace std::chrono_literals;

namespace {

struct Note {
  int frequency;
  std::chrono::nanoseconds sounding;
  std::chrono::nanoseconds rest;
};

std::string describe(const std::vector<TuneNote>& notes) {
  std::string text;
  for (const TuneNote& note : notes) {
    text += std::to_string(note.frequency) + " Hz " + std::to_string(note.sounding.count()) + "+" +
            std::to_string(note.rest.count()) + " ns; ";
  }
  return text;
}

void expectNotes(const std::vector<TuneNote>& actual, const std::vector<Note>& expected) {
  ASSERT_EQ(actual.size(), expected.size()) << describe(actual);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("note " + std::to_string(i + 1));
    EXPECT_EQ(actual[i].frequency, expected[i].frequency);
    EXPECT_EQ(actual[i].sounding, expected[i].sounding);
    EXPECT_EQ(actual[i].rest, expected[i].rest);
  }
}

struct TuneCase {
  const char* name;
  std::string text;
  std::vector<Note> notes;
};

// Each case starts from the settings of a fresh start: tempo 120, octave 4, length 4, so a plain
// note lasts half a second, 437.5 ms of sound and 62.5 ms of rest.
TEST(Tune, TextsPlayTheseNotes) {
  const std::vector<TuneCase> cases = {
      {"the hourly chime",
       "T60 o3  L20 Gg L8 E-",
       {{784, 175ms, 25ms}, {784, 175ms, 25ms}, {622, 437500us, 62500us}}},
      {"octave 3 G and E flat", "O3 G E-", {{784, 437500us, 62500us}, {622, 437500us, 62500us}}},
      {"octave 6 C and B", "O6 C B", {{4186, 437500us, 62500us}, {7902, 437500us, 62500us}}},
      {"octave 0 C", "O0 C", {{65, 437500us, 62500us}}},
      {"octave 0 C flat is the B below", "O0 C-", {{62, 437500us, 62500us}}},
      {"octave 6 B sharp is the C above", "O6 B+", {{8372, 437500us, 62500us}}},
      {"the scale of octave 4",
       "A B C D E F G",
       {{1760, 437500us, 62500us},
        {1976, 437500us, 62500us},
        {1047, 437500us, 62500us},
        {1175, 437500us, 62500us},
        {1319, 437500us, 62500us},
        {1397, 437500us, 62500us},
        {1568, 437500us, 62500us}}},
      {"+ and # both raise, and C sharp is D flat",
       "C+ C# D-",
       {{1109, 437500us, 62500us}, {1109, 437500us, 62500us}, {1109, 437500us, 62500us}}},
      {"E flat is D sharp", "O3 E- D#", {{622, 437500us, 62500us}, {622, 437500us, 62500us}}},
      {"lower case commands and notes", "t200 o5 l16 a", {{3520, 65625us, 9375us}}},
      {"blanks are ignored even inside a number",
       "  T 1 2 0 O 2 L 8 A ",
       {{440, 218750us, 31250us}}},
      {"a note's own length holds for that note only",
       "T120 L4 C8 C",
       {{1047, 218750us, 31250us}, {1047, 437500us, 62500us}}},
      {"a sharp note with its own length", "O3 F#2", {{740, 875ms, 125ms}}},
      {"tempo 255 and length 64 give the shortest note",
       "T255 L64 A",
       {{1760, 12'867'647ns, 1'838'235ns}}},
      {"tempo 32 and length 1 give the longest note", "T32 L1 C", {{1047, 6562500us, 937500us}}},
      {"leading zeros", "O003 L008 G", {{784, 218750us, 31250us}}},
      {"an empty text plays nothing", "", {}},
      {"settings alone play nothing", "T200 O1 L2", {}},
  };
  for (const TuneCase& c : cases) {
    SCOPED_TRACE(c.name);
    TuneSettings settings;
    const auto notes = parseTune(c.text, settings);
    ASSERT_TRUE(notes.has_value());
    expectNotes(*notes, c.notes);
  }
}

TEST(Tune, SettingsLastFromOneTuneToTheNext) {
  TuneSettings settings;
  const auto first = parseTune("O3 L8", settings);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->empty());
  EXPECT_EQ(settings.tempo, 120);
  EXPECT_EQ(settings.octave, 3);
  EXPECT_EQ(settings.length, 8);

  const auto second = parseTune("C", settings);
  ASSERT_TRUE(second.has_value());
  expectNotes(*second, {{523, 218750us, 31250us}});

  // A note's own length leaves the tune's length as it was.
  ASSERT_TRUE(parseTune("T60 C2", settings).has_value());
  EXPECT_EQ(settings.tempo, 60);
  EXPECT_EQ(settings.length, 8);
  const auto third = parseTune("C", settings);
  ASSERT_TRUE(third.has_value());
  expectNotes(*third, {{523, 437500us, 62500us}});
}

struct BadCase {
  const char* name;
  std::string text;
};

TEST(Tune, TextsOutsideTheNotationAreRefusedAndChangeNothing) {
  const std::vector<BadCase> cases = {
      {"unknown letter", "X"},
      {"letter after the notes", "H"},
      {"tempo without a number", "T"},
      {"tempo below 32", "T31"},
      {"tempo above 255", "T256"},
      {"octave above 6", "O7"},
      {"negative octave", "O-1"},
      {"length 0", "L0"},
      {"length above 64", "L65"},
      {"note length above 64", "C65"},
      {"note length 0", "C0"},
      {"flat without a note", "-"},
      {"sharp without a note", "#"},
      {"two flats", "C--"},
      {"flat and sharp", "C-+"},
      {"stray character after good commands", "T60;"},
      {"a number with no command", "99"},
      {"a 40-digit tempo", "T" + std::string(40, '9')},
      {"a 40-digit note length", "C" + std::string(40, '1')},
      {"good commands, then a bad one", "T200 O1 L2 C X"},
      {"a pause is not part of the notation", "P4"},
      {"a dotted note is not part of the notation", "C."},
      {"an octave step is not part of the notation", ">C"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    TuneSettings settings{100, 2, 16};
    EXPECT_FALSE(parseTune(c.text, settings).has_value());
    EXPECT_EQ(settings.tempo, 100);
    EXPECT_EQ(settings.octave, 2);
    EXPECT_EQ(settings.length, 16);
  }
}

struct FrequencyCase {
  int octave;
  int semitone;
  int frequency;
};

TEST(Tune, NoteFrequencies) {
  const std::vector<FrequencyCase> cases = {
      {6, 9, 7040}, {6, 0, 4186}, {6, 11, 7902}, {6, 12, 8372}, {5, 9, 3520}, {4, 0, 1047},
      {3, 7, 784},  {3, 3, 622},  {2, 9, 440},   {0, 0, 65},    {0, 9, 110},  {0, -1, 62},
  };
  for (const FrequencyCase& c : cases) {
    SCOPED_TRACE("octave " + std::to_string(c.octave) + " semitone " + std::to_string(c.semitone));
    EXPECT_EQ(noteFrequency(c.octave, c.semitone), c.frequency);
  }
}

}  // namespace
