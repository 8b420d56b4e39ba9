// The terminfo parameter language: hand-written cases for each family of
// codes and for each way an expansion fails, then every parametrised string
// of the system's own entries expanded over many values and compared with
// what the terminfo library makes of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "model_terminal.h"
#include "params.h"

// Last: it defines every capability's name as a macro.
#include <term.h>

namespace {

struct Case {
  const char* format;
  std::vector<int> params;
  const char* expected;  // null: the expansion fails
};

std::string Expand(const char* format, const std::vector<int>& params, DescStatics* statics = nullptr) {
  char out[256];
  int size = DescExpand(format, params.data(), static_cast<int>(params.size()), statics, out, sizeof out);
  if (size < 0) return "<fail>";
  EXPECT_EQ(out[size], '\0');
  return std::string(out, static_cast<size_t>(size));
}

void ExpectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases)
    EXPECT_EQ(Expand(c.format, c.params), c.expected ? c.expected : "<fail>") << "format " << c.format;
}

TEST(CodecParams, LiteralsCharactersAndConstants) {
  ExpectCases({
      {"", {}, ""},
      {"\x1b[H", {}, "\x1b[H"},
      {"100%%", {}, "100%"},
      {"%p1%c", {65}, "A"},
      {"%p1%c", {321}, "A"},  // the low byte, as printf's %c
      {"%p1%c", {0}, "\x80"},
      {"%p1%c%p2%c",
       {256, 66},
       "\x80"
       "B"},
      {"\x1bY%p1%' '%+%c%p2%' '%+%c", {5, 10}, "\x1bY%*"},  // a cursor move counted from a space
      {"%'%'%c", {}, "%"},
      {"%{0}%d,%{42}%d,%{2147483647}%d", {}, "0,42,2147483647"},
  });
}

TEST(CodecParams, NumbersAsPrintfWritesThem) {
  ExpectCases({
      {"%p1%d", {-42}, "-42"},
      {"%p1%d", {INT_MIN}, "-2147483648"},
      {"%p1%o,%p1%x,%p1%X", {255}, "377,ff,FF"},
      {"%p1%x", {-1}, "ffffffff"},
      {"%p1%3d|%p1%03d|%p1%.3d|%p1%5.3d|", {7}, "  7|007|007|  007|"},
      {"%p1%05d", {-42}, "-0042"},
      {"%p1%.5d", {-3}, "-00003"},
      {"%p1%03.1d|", {5}, "  5|"},  // a precision turns zero padding off
      {"%p1%.0d|%p1%d|", {0}, "|0|"},
      {"%p1%:-5d|%p1%:- 5d|", {42}, "42   | 42  |"},
      {"%p1% d,%p1%: -4d|", {42}, " 42, 42 |"},
      {"%p1% d", {-42}, "-42"},
      {"%p1%#:x,%p1%:#:-5x|,%p1%0#5x", {42}, "0x2a,0x2a |,0x02a"},  // ':' among the flags
      {"%p1%#x,%p1%#X,%p1%#o,%p1%:-#6x|", {255}, "0xff,0XFF,0377,0xff  |"},
      {"%p1%#x,%p1%#o,%p1%#.0o", {0}, "0,0,0"},
      {"%p1%10.5x|", {255}, "     000ff|"},
      {"%p1%-5d", {9}, "5d"},  // %- subtracts: only %: makes '-' a flag
  });
}

TEST(CodecParams, ParametersAndVariables) {
  ExpectCases({
      {"%p1%d%p2%d%p3%d%p4%d%p5%d%p6%d%p7%d%p8%d%p9%d", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "123456789"},
      {"%p2%d,%p9%d", {1}, "0,0"},  // past those given: 0
      {"%p1%d%p1%d", {3}, "33"},
      {"%p1%Pa%p2%Pz%gz%d%ga%d%ga%ga%+%d", {4, 5}, "548"},
      {"%ga%d", {}, "0"},
      {"\x1b[%i%p1%d;%p2%dH", {0, 0}, "\x1b[1;1H"},
      {"%p1%d%i%p1%d", {1}, "12"},               // %i counts from where it is
      {"%i%p1%d%i%p1%d;%p2%d", {1, 2}, "22;3"},  // and only once
      {"%i%p3%d", {1, 2, 3}, "3"},
  });
}

TEST(CodecParams, StaticVariablesLiveInTheCallersRecord) {
  DescStatics statics{};
  EXPECT_EQ(Expand("%p1%PA%p2%PZ", {7, 9}, &statics), "");
  EXPECT_EQ(Expand("%gA%d,%gZ%d", {}, &statics), "7,9");
  DescStatics other{};
  EXPECT_EQ(Expand("%gA%d", {}, &other), "0");
  EXPECT_EQ(Expand("%gA%d", {}, nullptr), "0");
  // Dynamic ones start afresh every time.
  EXPECT_EQ(Expand("%p1%Pa", {5}, &statics), "");
  EXPECT_EQ(Expand("%ga%d", {}, &statics), "0");
}

TEST(CodecParams, Operators) {
  ExpectCases({
      {"%p1%p2%+%d,%p1%p2%-%d,%p1%p2%*%d,%p1%p2%/%d,%p1%p2%m%d", {17, 5}, "22,12,85,3,2"},
      {"%p1%p2%/%d,%p1%p2%m%d", {-17, 5}, "-3,-2"},
      {"%p1%{0}%/%d,%p1%{0}%m%d", {17}, "0,0"},
      {"%p1%p2%/%d,%p1%p2%m%d", {INT_MIN, -1}, "-2147483648,0"},
      {"%p1%{1}%+%d,%p2%{2}%*%d", {INT_MAX, INT_MIN}, "-2147483648,0"},
      {"%p1%p2%&%d,%p1%p2%|%d,%p1%p2%^%d", {12, 10}, "8,14,6"},
      {"%p1%p2%=%d%p1%p2%>%d%p1%p2%<%d", {3, 5}, "001"},
      {"%p1%p2%=%d%p1%p2%>%d%p1%p2%<%d", {5, 3}, "010"},
      {"%p1%p2%=%d%p1%p2%>%d%p1%p2%<%d", {4, 4}, "100"},
      {"%p1%p2%A%d%p1%p2%O%d%p1%p3%A%d%p3%p3%O%d", {2, 3, 0}, "1100"},
      {"%p1%!%d,%p1%~%d,%p2%!%d,%p2%~%d", {0, 6}, "1,-1,0,-7"},
      {"%d", {}, "0"},  // an empty stack pops 0
      {"%p1%+%d", {3}, "3"},
  });
}

TEST(CodecParams, Conditionals) {
  const char* chain = "%?%p1%{1}%=%tone%e%p1%{2}%=%ttwo%e%p1%{3}%=%tthree%eother%;.";
  ExpectCases({
      {"%?%p1%tyes%;.", {1}, "yes."},
      {"%?%p1%tyes%;.", {0}, "."},
      {"%?%p1%tyes%eno%;.", {0}, "no."},
      {"%?%p1%tyes%eno%;.", {-1}, "yes."},
      {chain, {1}, "one."},
      {chain, {2}, "two."},
      {chain, {3}, "three."},
      {chain, {4}, "other."},
      {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {1, 1}, "A."},
      {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {1, 0}, "B."},
      {"%?%p1%t%?%p2%tA%eB%;%eC%;.", {0, 1}, "C."},  // the inner %e is not the outer one's
      {"%?%p1%t%'%'%c%e%%%;.", {0}, "%."},           // a % inside a skipped code is no code
      {"\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m", {9}, "\x1b[91m"},
      {"%?%p1%tyes", {0}, ""},  // unclosed: the branch runs to the end
      {"%?%p1%tyes", {1}, "yes"},
  });
}

TEST(CodecParams, PaddingLeftOut) {
  ExpectCases({
      {"\x1b[J$<50>", {}, "\x1b[J"},
      {"$<5>\x1b[%i%p1%d;%p2%dH$<2.5*/>x", {0, 1}, "\x1b[1;2Hx"},
      {"$<100/>", {}, ""},
      {"$<>,$<x>,$<5,$5>,$", {}, "$<>,$<x>,$<5,$5>,$"},  // no delay, no mark
      {"$<%p1%d>", {5}, "$<5>"},                         // a mark only in the string as written
  });
}

TEST(CodecParams, FailuresReportedNotGuessed) {
  ExpectCases({
      {"%p1%s", {1}, nullptr},
      {"%p1%l%d", {1}, nullptr},
      {"%?%p1%t%p1%s%;", {0}, nullptr},  // even where skipped: the string wants a string
      {"%z", {}, nullptr},
      {"abc%", {}, nullptr},
      {"%p0%d", {}, nullptr},
      {"%p%d", {}, nullptr},
      {"%P1", {}, nullptr},
      {"%g", {}, nullptr},
      {"%{}%d", {}, nullptr},
      {"%{-1}%d", {}, nullptr},
      {"%{12%d", {}, nullptr},
      {"%{2147483648}%d", {}, nullptr},
      {"%'a", {}, nullptr},
      {"%'", {}, nullptr},
      {"%5c", {65}, nullptr},
      {"%:-5q", {1}, nullptr},
      {"%p1%:+d", {1}, nullptr},   // no '+' flag, as the library has none
      {"%p1%#-5x", {1}, nullptr},  // '-' a flag only after ':'

      {"%?%p1%t%z%;", {0}, nullptr},
  });
  std::string deep;
  for (int i = 0; i < kDescStackDepth; ++i) deep += "%p1";
  EXPECT_EQ(Expand((deep + "%d").c_str(), {1}), "1");
  EXPECT_EQ(Expand((deep + "%p1%d").c_str(), {1}), "<fail>");
}

TEST(CodecParams, ArgumentsAndCapacity) {
  const int nine[kDescMaxParameters] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const int ten[kDescMaxParameters + 1] = {};
  char out[8] = "xxxxxxx";
  EXPECT_EQ(DescExpand("%p9%d", nine, 9, nullptr, out, sizeof out), 1);
  EXPECT_STREQ(out, "9");
  EXPECT_EQ(DescExpand("x", ten, 10, nullptr, out, sizeof out), -1);
  EXPECT_EQ(DescExpand("x", nine, -1, nullptr, out, sizeof out), -1);
  EXPECT_EQ(DescExpand("x", nullptr, 1, nullptr, out, sizeof out), -1);
  EXPECT_EQ(DescExpand("x", nullptr, 0, nullptr, out, sizeof out), 1);
  EXPECT_EQ(DescExpand(nullptr, nullptr, 0, nullptr, out, sizeof out), -1);
  EXPECT_EQ(DescExpand("x", nullptr, 0, nullptr, out, 0), -1);
  // The result and its NUL: seven bytes fit in eight, eight do not.
  EXPECT_EQ(DescExpand("1234567", nullptr, 0, nullptr, out, sizeof out), 7);
  EXPECT_STREQ(out, "1234567");
  EXPECT_EQ(DescExpand("12345678", nullptr, 0, nullptr, out, sizeof out), -1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(DescExpand("%p1%7d", nine, 1, nullptr, out, sizeof out), 7);
  EXPECT_EQ(DescExpand("%p1%8d", nine, 1, nullptr, out, sizeof out), -1);
  EXPECT_EQ(DescExpand("%p1%999999999999d", nine, 1, nullptr, out, sizeof out), -1);
  EXPECT_EQ(DescExpand("%p1%.999999999999d", nine, 1, nullptr, out, sizeof out), -1);
}

// Each way of expanding, at exactly the room a result and its NUL take and
// at one byte less, in buffers of exactly that size on the heap: a byte
// written past one is AddressSanitizer's to report.
TEST(CodecParams, ExactlyFullCapacityAndOneByteShort) {
  using Expander = int (*)(const char*, const int*, int, char*, int);
  struct Way {
    const char* name;
    Expander expand;
  } ways[] = {
      {"DescExpand",
       [](const char* f, const int* p, int n, char* out, int c) { return DescExpand(f, p, n, nullptr, out, c); }},
      {"DescExpandMachine", [](const char* f, const int* p, int n, char* out,
                               int c) { return DescExpandMachine(f, p, n, nullptr, out, c); }},
      {"DescExpandSimple", DescExpandSimple},
  };
  struct Full {
    const char* format;
    std::vector<int> params;
    const char* expected;
    bool simple;  // the one-pass form takes it
  } cases[] = {
      {"\x1b[H", {}, "\x1b[H", true},
      {"\x1b[%i%p1%d;%p2%dH", {23, 79}, "\x1b[24;80H", true},
      {"%p1%d", {-2147483647 - 1}, "-2147483648", true},
      {"%p2%dx", {1, 1234567}, "1234567x", true},
      {"ab$<5>cd", {}, "abcd", false},
      {"%p1%c%p2%c", {65, 66}, "AB", false},
      {"%p1%5d", {42}, "   42", false},
      {"%?%p1%tyes%eno%;", {0}, "no", false},
      {"%p1%:-6x|", {255}, "ff    |", false},
  };
  for (const Way& way : ways)
    for (const Full& c : cases) {
      if (way.expand == DescExpandSimple && !c.simple) continue;
      SCOPED_TRACE(std::string(way.name) + " " + c.format);
      int size = static_cast<int>(std::strlen(c.expected));
      std::vector<int> params = c.params;
      params.resize(2);
      auto exact = std::make_unique<char[]>(static_cast<size_t>(size) + 1);
      ASSERT_EQ(way.expand(c.format, params.data(), 2, exact.get(), size + 1), size);
      EXPECT_EQ(std::string(exact.get(), static_cast<size_t>(size) + 1), std::string(c.expected) + '\0');
      auto shortBy1 = std::make_unique<char[]>(static_cast<size_t>(size));
      EXPECT_EQ(way.expand(c.format, params.data(), 2, shortBy1.get(), size), -1);
      if (way.expand != DescExpandSimple) {
        EXPECT_EQ(shortBy1[0], '\0') << "an empty string where the result fails";
      }
    }
}

// ---- Through the terminfo library too ----

// How many parameters format reads (its highest %pN), and whether it takes
// a string, which the library would read from an integer as a pointer.
struct FormatUse {
  int params = 0;
  bool strings = false;
};

FormatUse Use(const std::string& format) {
  FormatUse use;
  for (size_t i = 0; i + 1 < format.size(); ++i) {
    if (format[i] != '%') continue;
    size_t j = i + 1;
    if (format[j] == '%' || format[j] == '\'') {
      i = j + (format[j] == '\'' ? 2 : 0);
      continue;
    }
    if (format[j] == 'p' && j + 1 < format.size()) use.params = std::max(use.params, format[j + 1] - '0');
    if (format[j] == ':') ++j;
    while (j < format.size() && std::string("-+# .0123456789").find(format[j]) != std::string::npos) ++j;
    if (j < format.size() && (format[j] == 's' || format[j] == 'l')) use.strings = true;
  }
  return use;
}

// The parameter lists tried for a string reading count parameters: every
// value 0-255 (and a few past it) for one; every cursor position of a 60 x
// 200 screen for two; for more, every mix of 0 and 1 and a spread of
// pseudo-random values 0-255.
std::vector<std::vector<int>> ParameterLists(int count) {
  std::vector<std::vector<int>> lists;
  if (count == 0) lists.push_back({});
  if (count == 1) {
    for (int v = 0; v <= 255; ++v) lists.push_back({v});
    for (int v : {-1, 256, 999, 1000, 32767, 65536}) lists.push_back({v});
  }
  if (count == 2)
    for (int row = 0; row < 60; ++row)
      for (int column = 0; column < 200; ++column) lists.push_back({row, column});
  if (count > 2) {
    for (int bits = 0; bits < (1 << count); ++bits) {
      std::vector<int> list;
      for (int i = 0; i < count; ++i) list.push_back((bits >> i) & 1);
      lists.push_back(list);
    }
    uint32_t seed = 12345;
    for (int n = 0; n < 2000; ++n) {
      std::vector<int> list;
      for (int i = 0; i < count; ++i) {
        seed = seed * 1664525u + 1013904223u;
        list.push_back(static_cast<int>(seed >> 24));
      }
      lists.push_back(list);
    }
  }
  return lists;
}

// Well-formed strings drawn at random from the language: expressions over
// parameters, constants and variables with every operator, printed in each
// number format or as a byte, stored into variables, under conditionals
// nested three deep with else-if chains.
class RandomFormats {
 public:
  explicit RandomFormats(uint32_t seed) : random_(seed) {}
  std::string Next() {
    std::string format = Pick(4) == 0 ? "%i" : "";
    for (int count = 1 + Pick(4); count > 0; --count) format += Statement(0);
    return format;
  }

 private:
  int Pick(int range) { return static_cast<int>(random_() % static_cast<uint32_t>(range)); }
  std::string Expression(int depth) {
    static const char* const leaves[] = {"%p1", "%p2", "%p3", "%{0}", "%{7}", "%{300}", "%'A'", "%ga", "%gB"};
    static const char* const binary[] = {"%+", "%-", "%*", "%/", "%m", "%&", "%|", "%^", "%=", "%>", "%<", "%A", "%O"};
    int kind = Pick(10);
    if (depth > 3 || kind < 4) return leaves[Pick(9)];
    if (kind < 8) return Expression(depth + 1) + Expression(depth + 1) + binary[Pick(13)];
    return Expression(depth + 1) + (Pick(2) ? "%!" : "%~");
  }
  std::string Statement(int depth) {
    static const char* const prints[] = {"%d",   "%x",   "%X",  "%o",  "%3d", "%-3d", "%:-4d",
                                         "%03d", "%.2d", "%#x", "%#o", "% d", "%5.3x"};
    switch (int kind = Pick(10); kind) {
      case 0:
      case 1:
      case 2:
      case 3: return Expression(0) + prints[Pick(13)];
      case 4: return "text";
      case 5: return Expression(0) + (Pick(2) ? "%Pa" : "%PB");
      case 6: return Expression(0) + "%{1}%+%{255}%&%{1}%|%c";  // a byte, never 0
      default: {
        if (depth == 3) return "x";
        std::string branch = "%?" + Expression(0) + "%t" + Statement(depth + 1);
        for (int n = Pick(3); n > 0; --n) branch += "%e" + Expression(0) + "%t" + Statement(depth + 1);
        if (Pick(2)) branch += "%e" + Statement(depth + 1);
        return branch + "%;";
      }
    }
  }
  std::mt19937 random_;
};

TEST(CodecParams, RandomWellFormedStringsExpandAsTheLibraryDoes) {
  RandomFormats formats(11);
  std::mt19937 values(12);
  DescStatics statics{};
  tiparm("%{0}%PB");  // the library's static B, which may outlive other tests, back to 0 as ours
  for (int n = 0; n < 20000; ++n) {
    std::string format = formats.Next();
    int p[kDescMaxParameters] = {static_cast<int>(values() % 300) - 20, static_cast<int>(values() % 300) - 20,
                                 static_cast<int>(values() % 5)};
    char out[1024];
    int size = DescExpand(format.c_str(), p, kDescMaxParameters, &statics, out, sizeof out);
    ASSERT_GE(size, 0) << format;
    const char* theirs = tiparm(format.c_str(), p[0], p[1], p[2], 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(theirs) << format;
    ASSERT_EQ(std::string(out, static_cast<size_t>(size)), theirs)
        << format << " with " << p[0] << ", " << p[1] << ", " << p[2];
  }
}

// User-defined capabilities some entries carry beside the standard ones.
const char* const kExtendedNames[] = {"Cs", "Ms", "Se", "Ss", "Smulx", "Setulc", "XM", "xm", "Sync", "Smol", "Rmol"};

class CodecParamsAgainstLibrary : public ::testing::TestWithParam<const char*> {};

TEST_P(CodecParamsAgainstLibrary, EveryParametrisedStringExpandsAlike) {
  int status = 0;
  if (setupterm(GetParam(), 1, &status) != 0) GTEST_SKIP() << GetParam() << " is not in the database";
  std::vector<const char*> names;
  for (int i = 0; strnames[i]; ++i) names.push_back(strnames[i]);
  for (const char* name : kExtendedNames) names.push_back(name);
  int strings = 0, expansions = 0, cutShort = 0;
  for (const char* name : names) {
    const char* format = tigetstr(name);
    if (!format || format == reinterpret_cast<const char*>(-1) || std::string(format).find('%') == std::string::npos)
      continue;
    // The forms of the terminal's answers to u7 and u9, read scanf-like:
    // never sent.
    if (std::string(name) == "u6" || std::string(name) == "u8") continue;
    ++strings;
    FormatUse use = Use(format);
    char out[1024];
    if (use.strings) {
      EXPECT_EQ(DescExpand(format, nullptr, 0, nullptr, out, sizeof out), -1) << name;
      continue;
    }
    DescStatics statics{};
    for (const std::vector<int>& list : ParameterLists(use.params)) {
      int p[kDescMaxParameters] = {};
      std::copy(list.begin(), list.end(), p);
      const char* theirs = tiparm(format, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
      int size = DescExpand(format, p, kDescMaxParameters, &statics, out, sizeof out);
      ++expansions;
      ASSERT_TRUE(theirs) << name;
      ASSERT_GE(size, 0) << name << " = " << ::testing::PrintToString(std::string(format));
      std::string ours(out, static_cast<size_t>(size)), library = Unpadded(theirs);
      // %c of a value whose low byte is 0 (256, say): the library writes a
      // NUL, which ends its result there; ours writes 0x80, as for 0.
      if (ours.size() > library.size() && ours.compare(0, library.size(), library) == 0 &&
          ours[library.size()] == '\x80') {
        ++cutShort;
        continue;
      }
      ASSERT_EQ(ours, library) << GetParam() << " " << name << " = " << ::testing::PrintToString(std::string(format))
                               << " with " << ::testing::PrintToString(list);
    }
  }
  del_curterm(cur_term);
  RecordProperty("strings", strings);
  RecordProperty("expansions", expansions);
  std::printf("%-24s %3d parametrised strings, %7d expansions, %d cut short by the library\n", GetParam(), strings,
              expansions, cutShort);
}

INSTANTIATE_TEST_SUITE_P(SystemEntries, CodecParamsAgainstLibrary,
                         ::testing::Values("xterm-256color", "screen-256color", "tmux-256color", "linux", "vt100",
                                           "vt220", "vt52", "ansi", "xterm", "screen", "xterm-mono", "dumb", "tmux",
                                           "vt102", "xterm-color", "xterm-r6", "xterm-xfree86", "xterm-vt220",
                                           "screen.xterm-256color", "screen-256color-bce", "rxvt",
                                           "rxvt-unicode-256color", "Eterm", "cons25", "cygwin", "hurd", "mach-color",
                                           "pcansi", "sun", "wsvt25"),
                         [](const auto& instance) {
                           std::string name = instance.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
