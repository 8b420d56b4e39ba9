// The command line.
#include "command_line.h"

#include <getopt.h>

#include <cstring>

namespace {

constexpr int32_t kPrintUpperMin = 6;   // fewer values cannot fill a row
constexpr int32_t kPrintUpperMax = 99;  // the most the two-character field takes
constexpr int32_t kPrintCountMax = 1000000000;

// Where --help sends users, as the build names them; empty: nowhere.
constexpr const char* kBugAddress = PICK6_BUG_ADDRESS;
constexpr const char* kHomePage = PICK6_HOMEPAGE;

// The long options; getopt_long takes any unique prefix of them.
constexpr option kOptions[] = {
    {"save", required_argument, nullptr, 's'},
    {"print", required_argument, nullptr, 'p'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// A whole number written in digits only, in min..max. An empty text, a sign,
// a blank or any other character, or a value past max (checked digit by
// digit, so nothing overflows) gives false.
bool ParseWhole(const char* text, int32_t min, int32_t max, int32_t* value) {
  if (*text == '\0') return false;
  int64_t number = 0;
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return false;
    number = number * 10 + (*text - '0');
    if (number > max) return false;
  }
  if (number < min) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

// The length of the well-formed UTF-8 sequence at text when it encodes a
// character past the C1 controls (U+00A0 on, no surrogate), else 0. Stops
// at the terminating NUL, which is no continuation byte.
int PrintableSequenceLength(const unsigned char* text) {
  constexpr uint32_t kLeast[] = {0, 0, 0xA0, 0x800, 0x10000};  // by length: no overlong form
  int length = 0;
  uint32_t point = 0;
  if (text[0] >= 0xC2 && text[0] <= 0xDF) {
    length = 2;
    point = text[0] & 0x1Fu;
  } else if (text[0] >= 0xE0 && text[0] <= 0xEF) {
    length = 3;
    point = text[0] & 0x0Fu;
  } else if (text[0] >= 0xF0 && text[0] <= 0xF4) {
    length = 4;
    point = text[0] & 0x07u;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    point = point << 6 | (text[i] & 0x3Fu);
  }
  if (point < kLeast[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF) return 0;
  return length;
}

// The length of the printable character at text: 1 for printable ASCII,
// that of a sequence PrintableSequenceLength takes, else 0.
int PrintableLength(const unsigned char* text) {
  return *text >= 0x20 && *text < 0x7F ? 1 : PrintableSequenceLength(text);
}

// A text with a quote, as an apostrophe, and nothing that double quotes
// would need to escape, reads best as "text".
bool NeedsOnlyDoubleQuotes(const char* text) {
  if (std::strchr(text, '\'') == nullptr) return false;
  for (auto byte = reinterpret_cast<const unsigned char*>(text); *byte != '\0';) {
    int length = PrintableLength(byte);
    if (length == 0 || std::strchr("\"$`\\!", *byte) != nullptr) return false;
    byte += length;
  }
  return true;
}

// One line naming what is wrong: "pick6: " what, then the quoted text and
// the rest; then the hint. Gives kUsage.
Command Refuse(const char* what, const char* quoted, const char* rest = "") {
  std::fprintf(stderr, "pick6: %s", what);
  if (quoted) CommandPutQuoted(stderr, quoted);
  std::fprintf(stderr, "%s\nTry 'pick6 --help'.\n", rest);
  return Command{Command::kUsage, nullptr, 0, 1};
}

// How many long options begin with the name of the long option in argument
// ("--na" or "--name=value").
int LongOptionsMatching(const char* argument) {
  const char* name = argument + 2;
  size_t length = std::strcspn(name, "=");
  int matching = 0;
  for (const option* o = kOptions; o->name; ++o)
    if (std::strncmp(o->name, name, length) == 0) ++matching;
  return matching;
}

// The message for the argument getopt_long could not take.
Command RefuseOption(const char* argument, int shortOption, bool missingArgument) {
  bool isLong = std::strncmp(argument, "--", 2) == 0;
  if (missingArgument) return Refuse("option ", argument, " needs an argument");
  if (!isLong) {
    char option[3] = {'-', static_cast<char>(shortOption), '\0'};
    return Refuse("unknown option ", shortOption ? option : argument);
  }
  int matching = LongOptionsMatching(argument);
  if (matching > 1) return Refuse("ambiguous option ", argument);
  if (matching == 1) return Refuse("option ", argument, " takes no argument");
  return Refuse("unknown option ", argument);
}

}  // namespace

void CommandPutQuoted(FILE* out, const char* text) {
  if (NeedsOnlyDoubleQuotes(text)) {
    std::fprintf(out, "\"%s\"", text);
    return;
  }
  auto byte = reinterpret_cast<const unsigned char*>(text);
  bool escaping = false;  // within $'...'
  std::fputc('\'', out);
  while (*byte != '\0') {
    int length = PrintableLength(byte);
    if (length > 0) {
      if (*byte == '\'') {
        std::fputs("'\\''", out);  // ends the quoting it is in, a quote, opens '...'
      } else {
        if (escaping) std::fputs("''", out);  // ends $'...' and opens '...'
        std::fwrite(byte, 1, static_cast<size_t>(length), out);
      }
      escaping = false;
      byte += length;
      continue;
    }
    if (!escaping) std::fputs("'$'", out);  // ends '...' and opens $'...'
    escaping = true;
    if (*byte >= '\a' && *byte <= '\r')
      std::fprintf(out, "\\%c", "abtnvfr"[*byte - '\a']);
    else
      std::fprintf(out, "\\%03o", *byte);
    ++byte;
  }
  std::fputc('\'', out);
}

Command CommandRead(int argc, char** argv) {
  Command command = {Command::kDialogue, nullptr, 0, 1};
  const char* upper = nullptr;
  optind = 0;  // from the start, also when read twice in one process
  opterr = 0;  // the messages are pick6's own
  for (int c; (c = getopt_long(argc, argv, ":hV", kOptions, nullptr)) != -1;) {
    switch (c) {
      case 'h': return Command{Command::kHelp, nullptr, 0, 1};
      case 'V': return Command{Command::kVersion, nullptr, 0, 1};
      case 's': command.savePath = optarg; break;
      case 'p': upper = optarg; break;
      case ':': return RefuseOption(argv[optind - 1], optopt, true);
      default: return RefuseOption(argv[optind - 1], optopt, false);
    }
  }
  const char* const* operands = argv + optind;
  int operandCount = argc - optind;
  if (upper == nullptr) {
    if (operandCount > 0) return Refuse("unexpected argument ", operands[0]);
    return command;
  }
  if (command.savePath) return Refuse("--save and --print cannot be used together", nullptr);
  if (operandCount > 1) return Refuse("unexpected argument ", operands[1]);
  if (!ParseWhole(upper, kPrintUpperMin, kPrintUpperMax, &command.upper))
    return Refuse("UPPER must be a whole number from 6 to 99, not ", upper);
  if (operandCount == 1 && !ParseWhole(operands[0], 1, kPrintCountMax, &command.count))
    return Refuse("COUNT must be a whole number from 1 to 1000000000, not ", operands[0]);
  command.kind = Command::kPrint;
  return command;
}

// What the help says of the screen and of the ways a run ends there: a
// terminal and its signals, or a console window and its own statuses.
#ifdef _WIN32
#define PICK6_HELP_SCREEN "console window"
#define PICK6_HELP_ENDS                                                          \
  " 3  if picks were lost (kept rows not saved to FILE, or rows not written);\n" \
  " 129  if the console window was closed;\n"                                    \
  " 141  if the reader of --print's rows closed the pipe;\n"                     \
  " 0xC000013A (STATUS_CONTROL_C_EXIT)  if ended by Ctrl-C or Ctrl-Break.\n"     \
  "Started alone in a console window of its own, as a double-click starts it,\n" \
  "pick6 waits for a key before the window closes.\n"
#else
#define PICK6_HELP_SCREEN "terminal"
#define PICK6_HELP_ENDS                                                            \
  " 3  if picks were lost (kept rows not saved to FILE, or rows not written).\n"   \
  "Ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT, pick6 restores the terminal and\n" \
  "dies by that signal (the shell shows 128 + its number).\n"
#endif

void CommandWriteHelp(FILE* out) {
  std::fputs(
      "Usage: pick6 [--save FILE]\n"
      "  or:  pick6 --print UPPER [COUNT]\n"
#ifdef _WIN32
      "Pick rows of six lottery numbers in a console window of at least 80 x 25.\n"
#else
      "Pick rows of six lottery numbers in a full-screen terminal of at least 80 x 25.\n"
#endif
      "Type the highest number of the game, then at each row: any key keeps it,\n"
      "N draws it again, Q quits. TZ shapes the clock reading that seeds the draws.\n"
      "\n"
      "  --save FILE            append each kept row to FILE as a line: the local date\n"
      "                         and time, a tab, the range, a tab, the six numbers\n"
      "  --print UPPER [COUNT]  write COUNT rows (1 to 1000000000, default 1) of six\n"
      "                         numbers in 1..UPPER (6 to 99) to standard output and\n"
      "                         exit; no " PICK6_HELP_SCREEN
      " is needed\n"
      "  -h, --help             display this help and exit\n"
      "  -V, --version          output version information and exit\n"
      "\n"
      "Exit status:\n"
      " 0  if quit with Q, or --print, --help or --version done;\n"
      " 1  if input ended, or --help or --version could not write;\n"
      " 2  if bad usage, or a " PICK6_HELP_SCREEN " or FILE it cannot use;\n" PICK6_HELP_ENDS,
      out);
  if (*kBugAddress != '\0' || *kHomePage != '\0') std::fputc('\n', out);
  if (*kBugAddress != '\0') std::fprintf(out, "Report bugs to: %s\n", kBugAddress);
  if (*kHomePage != '\0') std::fprintf(out, "pick6 home page: <%s>\n", kHomePage);
}

void CommandWriteVersion(FILE* out) {
  std::fputs("pick6 " PICK6_VERSION
             "\n"
             "Copyright (C) " PICK6_COPYRIGHT
             "\n"
             "License MIT: the MIT License <https://spdx.org/licenses/MIT.html>.\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n",
             out);
}

std::string CommandUtf8FromUtf16(const wchar_t* text) {
  std::string out;
  for (; *text != 0; ++text) {
    auto point = static_cast<uint32_t>(*text) & 0xFFFFu;
    auto low = static_cast<uint32_t>(text[1]) & 0xFFFFu;
    if (point >= 0xD800 && point <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
      point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
      ++text;
    } else if (point >= 0xD800 && point <= 0xDFFF) {
      point = 0xFFFD;
    }
    if (point < 0x80) {
      out += static_cast<char>(point);
    } else if (point < 0x800) {
      out += static_cast<char>(0xC0 | point >> 6);
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      out += static_cast<char>(0xE0 | point >> 12);
      out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | point >> 18);
      out += static_cast<char>(0x80 | (point >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (point >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (point & 0x3F));
    }
  }
  return out;
}
