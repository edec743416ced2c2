#pragma once

// What the clock played, read back from the raw file that SDL's disk audio driver writes when
// the clock runs with SDL_AUDIODRIVER=disk and SDL_DISKAUDIOFILE: the samples just as the device
// was opened, which the speaker does at 48 kHz, signed 16-bit, mono, in the machine's byte order.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int diskAudioRate = 48000;

// A path in the temporary directory that no other test, nor another run, uses at the same time;
// whatever is there when the object goes (a file, or a folder and all it holds) is removed.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& label);
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The file's samples; none when it is missing.
std::vector<std::int16_t> readDiskAudio(const std::string& path);

// A stretch of sound: a tone, or a rest between two tones.
struct HeardPiece {
  int frequency = 0;  // Hz to the nearest whole hertz; 0 for a rest
  double startMs = 0;
  double lengthMs = 0;
};

// The sound from its first tone to the end of its last one, with the silence around it.
struct HeardSound {
  double leadingSilenceMs = 0;
  std::vector<HeardPiece> pieces;
  double trailingSilenceMs = 0;
};

// Splits samples into tones and rests. The speaker's tones fade in from and out to a zero
// sample, so a tone is a run of non-zero samples with the zero sample at each end; a tone's
// frequency is measured from the spacing of its zero crossings. Two tones that follow each other
// at once meet in two zero samples. Zeros between tones that last under 1 ms are where one tone
// was handed on to the next, not a rest, and are not listed.
HeardSound splitIntoPieces(const std::vector<std::int16_t>& samples, int rate = diskAudioRate);

// The tones alone, in order.
std::vector<HeardPiece> tonesOf(const HeardSound& sound);

// A sound written by hand: frequency in Hz (0 for a rest) and length in milliseconds.
struct ExpectedPiece {
  int frequency = 0;
  double lengthMs = 0;
};

// What differs between the pieces expected and the pieces heard, one line each, within a
// tolerance of 1% of the frequency and 3 ms of the length; empty when they agree.
std::string soundDifferences(const std::vector<ExpectedPiece>& expected,
                             const std::vector<HeardPiece>& heard);

// Pieces as a person reads them: "784 Hz 175.0 ms, rest 25.0 ms, ...".
std::string describeSound(const std::vector<HeardPiece>& pieces);
