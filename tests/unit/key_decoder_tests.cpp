#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "terminal/key_decoder.h"

namespace {
using Keys = std::vector<std::string>;

// A key without a character: code 0, then the PC scan code.
std::string scan(int code) { return std::string{'\0', static_cast<char>(code)}; }

struct DecodeCase {
  const char* label;
  std::string bytes;
  Keys keys;
};

const std::string esc = "\x1b";

std::string longCsi() { return "\x1b[" + std::string(40, '1') + "Ab"; }

const std::vector<DecodeCase>& decodeCases() {
  static const std::vector<DecodeCase> cases = {
      {"plain letters", "abZ", {"a", "b", "Z"}},
      {"digits and punctuation", "1 !~", {"1", " ", "!", "~"}},
      {"Enter is 13", "\r", {"\r"}},
      {"Tab is 9", "\t", {"\t"}},
      {"Ctrl+C is an ordinary key", "\x03", {"\x03"}},
      {"Backspace 127 gives 8", "\x7f", {"\b"}},
      {"NUL is dropped", std::string("a\0b", 3), {"a", "b"}},
      {"lone Esc", "\x1b", {"\x1b"}},
      {"Esc Esc", "\x1b\x1b", {"\x1b", "\x1b"}},
      {"Esc then Alt+a", esc + esc + "a", {"\x1b", scan(30)}},
      {"Esc between letters", "a\x1b", {"a", "\x1b"}},
      {"arrows CSI", "\x1b[A\x1b[B\x1b[C\x1b[D", {scan(72), scan(80), scan(77), scan(75)}},
      {"arrows SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {scan(72), scan(80), scan(77), scan(75)}},
      {"modifiers ignored", "\x1b[1;5A\x1b[1;2D\x1b[3;5~", {scan(72), scan(75), scan(83)}},
      {"Home and End CSI letters", "\x1b[H\x1b[F", {scan(71), scan(79)}},
      {"Home and End SS3", "\x1bOH\x1bOF", {scan(71), scan(79)}},
      {"Home and End tilde",
       "\x1b[1~\x1b[7~\x1b[4~\x1b[8~",
       {scan(71), scan(71), scan(79), scan(79)}},
      {"PgUp PgDn Ins Del",
       "\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
       {scan(73), scan(81), scan(82), scan(83)}},
      {"F1 to F4 SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {scan(59), scan(60), scan(61), scan(62)}},
      {"F1 to F4 CSI letters",
       "\x1b[P\x1b[1;2Q\x1b[R\x1b[1;5S",
       {scan(59), scan(60), scan(61), scan(62)}},
      {"F1 to F5 tilde",
       "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
       {scan(59), scan(60), scan(61), scan(62), scan(63)}},
      {"F6 to F12 tilde",
       "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
       {scan(64), scan(65), scan(66), scan(67), scan(68), scan(133), scan(134)}},
      {"Linux console F1 to F5",
       "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       {scan(59), scan(60), scan(61), scan(62), scan(63)}},
      {"Linux console unknown dropped", "\x1b[[Zq", {"q"}},
      {"Shift+Tab", "\x1b[Z", {scan(15)}},
      {"Alt+a", esc + "a", {scan(30)}},
      {"Alt+Z", "\x1bZ", {scan(44)}},
      {"Alt letters on each row",
       "\x1bq\x1bp\x1bl\x1bm\x1bo",
       {scan(16), scan(25), scan(38), scan(50), scan(24)}},
      {"Alt+1 Alt+9 Alt+0", esc + "1" + esc + "9" + esc + "0", {scan(120), scan(128), scan(129)}},
      {"Alt+minus Alt+equals", "\x1b-\x1b=", {scan(130), scan(131)}},
      {"Alt+Enter dropped", "\x1b\rx", {"x"}},
      {"Alt+punctuation dropped", "\x1b.\x1b/x", {"x"}},
      {"Alt+e-acute dropped", "\x1b\xc3\xa9x", {"x"}},
      {"e-acute", "\xc3\xa9", {"\x82"}},
      {"u-umlaut and pound", "\xc3\xbc\xc2\xa3", {"\x81", "\x9c"}},
      {"full block from three bytes", "\xe2\x96\x88", {"\xdb"}},
      {"no-break space", "\xc2\xa0", {"\xff"}},
      {"euro not in the code page", "\xe2\x82\xacx", {"x"}},
      {"four-byte emoji dropped", "\xf0\x9f\x98\x80x", {"x"}},
      {"symbol of a control code dropped", "\xe2\x86\x90\xe2\x99\xaax", {"x"}},
      {"lone continuation", "\xa9x", {"x"}},
      {"overlong C0 AF", "\xc0\xafx", {"x"}},
      {"overlong E0 80 AF", "\xe0\x80\xafx", {"x"}},
      {"surrogate ED A0 80", "\xed\xa0\x80x", {"x"}},
      {"past U+10FFFF", "\xf4\x90\x80\x80\xf5\x80x", {"x"}},
      {"truncated at end", "a\xc3", {"a"}},
      {"truncated by ASCII", "\xe2\x96x", {"x"}},
      {"truncated by Esc", "\xc3\x1b[A", {scan(72)}},
      {"unknown CSI dropped", "\x1b[99~\x1b[X\x1b[?1;2c\x1b[~x", {"x"}},
      {"unknown SS3 dropped", "\x1bOx\x1bOMy", {"y"}},
      {"bracketed paste keeps the text", "\x1b[200~hi\x1b[201~", {"h", "i"}},
      {"focus events dropped", "\x1b[Ia\x1b[O", {"a"}},
      {"SGR mouse dropped", "\x1b[<0;10;5Ma", {"a"}},
      {"X10 mouse dropped whole", "\x1b[M !!a", {"a"}},
      {"truncated CSI at end dropped", "a\x1b[1;5", {"a"}},
      {"lone CSI introducer dropped", "a\x1b[", {"a"}},
      {"lone SS3 introducer is Alt+O", "\x1bO", {scan(24)}},
      {"over-long CSI dropped through its final", longCsi(), {"b"}},
      {"control byte aborts a CSI", "\x1b[1\r", {"\r"}},
      {"Ctrl+C aborts an SS3", "\x1bO\x03", {"\x03"}},
      {"Esc inside a CSI starts afresh", "\x1b[1\x1b[A", {scan(72)}},
      {"Esc inside a CSI at end", "\x1b[1\x1b", {"\x1b"}},
  };
  return cases;
}

Keys decodeWhole(std::string_view bytes) {
  KeyDecoder decoder;
  Keys keys;
  decoder.feed(bytes, keys);
  decoder.timeOut(keys);
  return keys;
}
}  // namespace

TEST(KeyDecoder, DecodesTerminalBytesToKeyTexts) {
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(decodeWhole(c.bytes), c.keys);
  }
}

TEST(KeyDecoder, SplitFeedsGiveTheSameKeys) {
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(c.label);
    const std::string_view bytes = c.bytes;
    {
      KeyDecoder decoder;
      Keys keys;
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        decoder.feed(bytes.substr(i, 1), keys);
      }
      decoder.timeOut(keys);
      EXPECT_EQ(keys, c.keys) << "fed byte by byte";
    }
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
      KeyDecoder decoder;
      Keys keys;
      decoder.feed(bytes.substr(0, split), keys);
      decoder.feed(bytes.substr(split), keys);
      decoder.timeOut(keys);
      EXPECT_EQ(keys, c.keys) << "split at " << split;
    }
  }
}

TEST(KeyDecoder, TrailingEscWaitsForTimeOut) {
  KeyDecoder decoder;
  Keys keys;
  decoder.feed("a\x1b", keys);
  EXPECT_EQ(keys, Keys{"a"});
  EXPECT_TRUE(decoder.pending());
  decoder.timeOut(keys);
  EXPECT_EQ(keys, (Keys{"a", "\x1b"}));
  EXPECT_FALSE(decoder.pending());
}

TEST(KeyDecoder, PendingInsideEverySequence) {
  struct PendingCase {
    const char* label;
    std::string bytes;
    bool pending;
  };
  const std::vector<PendingCase> cases = {
      {"nothing", "", false},
      {"a letter", "a", false},
      {"Esc", "\x1b", true},
      {"CSI", "\x1b[1;", true},
      {"SS3", "\x1bO", true},
      {"Linux console", "\x1b[[", true},
      {"mouse report", "\x1b[M ", true},
      {"UTF-8", "\xe2\x96", true},
      {"complete arrow", "\x1b[A", false},
      {"complete character", "\xc3\xa9", false},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.label);
    KeyDecoder decoder;
    Keys keys;
    decoder.feed(c.bytes, keys);
    EXPECT_EQ(decoder.pending(), c.pending);
  }
}

TEST(KeyDecoder, EndlessSequenceStaysBoundedAndRecovers) {
  KeyDecoder decoder;
  Keys keys;
  decoder.feed("\x1b[", keys);
  const std::string parameters(4096, ';');
  for (int i = 0; i < 256; ++i) {
    decoder.feed(parameters, keys);
  }
  EXPECT_TRUE(keys.empty());
  decoder.feed("~y", keys);
  EXPECT_EQ(keys, Keys{"y"});
  EXPECT_FALSE(decoder.pending());
}
