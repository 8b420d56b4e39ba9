// The command line's texts: names quoted as a shell word, and the GNU
// layouts of --version and --help with the identity this test builds with.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "command_line.h"

namespace {

// What write(out) puts on a stream.
template <typename Write>
std::string Written(Write write) {
  char* text = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&text, &size);
  write(out);
  std::fclose(out);
  std::string written(text, size);
  std::free(text);
  return written;
}

std::string Quoted(const char* text) {
  return Written([&](FILE* out) { CommandPutQuoted(out, text); });
}

TEST(CommandPutQuoted, QuotesAsAShellWord) {
  struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"picks.txt", "'picks.txt'"},
      {"", "''"},
      {"my picks", "'my picks'"},
      // A quote among plain text is an apostrophe: double quotes, unless
      // the text holds what double quotes would expand or escape.
      {"it's", "\"it's\""},
      {"it's $HOME", "'it'\\''s $HOME'"},
      {"it's\n", "'it'\\''s'$'\\n'"},
      {"a\\b", "'a\\b'"},  // a backslash is plain text between single quotes
      {"a\nb", "'a'$'\\n''b'"},
      {"\tlead", "''$'\\t''lead'"},
      {"end\r", "'end'$'\\r'"},
      {"a\033[41mb", "'a'$'\\033''[41mb'"},
      {"\x01\x7f", "''$'\\001\\177'"},
      {"\n'", "''$'\\n'\\'''"},
      // Well-formed UTF-8 shows as typed; a C1 control, a lone or cut
      // byte, an overlong form and a surrogate are escaped.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2", "'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2'"},
      {"\xc2\x9b"
       "2J",
       "''$'\\302\\233''2J'"},
      {"a\xe9", "'a'$'\\351'"},
      {"\xe2\x82", "''$'\\342\\202'"},
      {"\xc0\xaf", "''$'\\300\\257'"},
      {"\xed\xa0\x80", "''$'\\355\\240\\200'"},
      {"\xf4\x90\x80\x80", "''$'\\364\\220\\200\\200'"},
  };
  for (const auto& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted) << c.quoted;
}

// bash reads the quoted word back as the text itself. The command for
// bash is quoted in turn for sh, which needs no $'...' for it: the inner
// word holds no control byte.
TEST(CommandPutQuoted, BashReadsBackTheText) {
  const char* texts[] = {"it's a\nname", "\x1b]0;title\x07", "tab\there 'and' there", "\xff\xfe\xc2\x85", "a\\$b`c`"};
  for (const char* text : texts) {
    std::string command = "printf %s " + Quoted(text);
    FILE* shell = popen(("bash -c " + Quoted(command.c_str())).c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string output;
    for (int c; (c = std::fgetc(shell)) != EOF;) output += static_cast<char>(c);
    EXPECT_EQ(pclose(shell), 0);
    EXPECT_EQ(output, text) << command;
  }
}

TEST(CommandWriteVersion, HasTheFourLinesOfTheGnuForm) {
  EXPECT_EQ(Written(CommandWriteVersion),
            "pick6 9.8.7\n"
            "Copyright (C) 2026 the pick6 authors\n"
            "License MIT: the MIT License <https://spdx.org/licenses/MIT.html>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");
}

TEST(CommandWriteHelp, EndsWithWhereToReportBugsAndTheHomePage) {
  std::string help = Written(CommandWriteHelp);
  EXPECT_EQ(help.rfind("Usage: pick6 [--save FILE]\n  or:  pick6 --print UPPER [COUNT]\n", 0), 0u) << help;
  std::string ending = "\n\nReport bugs to: bugs@pick6.test\npick6 home page: <https://pick6.test/>\n";
  ASSERT_GT(help.size(), ending.size());
  EXPECT_EQ(help.substr(help.size() - ending.size()), ending) << help;
}

// Windows' words, UTF-16, as the command line reads them: each code point
// in its UTF-8, a pair's two halves one point, a half alone the
// replacement character.
TEST(CommandUtf8FromUtf16, GivesEachCodePointItsUtf8) {
  struct {
    std::wstring text;
    const char* utf8;
  } cases[] = {
      {L"--save", "--save"},
      {L"", ""},
      {{0x00E9, 0x20AC, 0x7FF, 0x800, 0xFFFF}, "\xc3\xa9\xe2\x82\xac\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
      {{0xD83D, 0xDE00, 'x'}, "\xf0\x9f\x98\x80x"},
      {{0xDBFF, 0xDFFF}, "\xf4\x8f\xbf\xbf"},
      {{'a', 0xD800, 'b', 0xDC00},
       "a\xef\xbf\xbd"
       "b\xef\xbf\xbd"},
      {{0xDC00, 0xD800}, "\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandUtf8FromUtf16(c.text.c_str()), c.utf8) << c.utf8;
}

}  // namespace
