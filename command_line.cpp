// The command line.
#include "command_line.h"

#include <getopt.h>

#include <cstring>

namespace {

constexpr int32_t kPrintUpperMin = 6;   // fewer values cannot fill a row
constexpr int32_t kPrintUpperMax = 99;  // the most the two-character field takes
constexpr int32_t kPrintCountMax = 1000000000;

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

// One line naming what is wrong: "pick6: " what, then the quoted text and
// the rest; then the hint. Gives kUsage.
Command Refuse(const char* what, const char* quoted, const char* rest = "") {
  std::fprintf(stderr, "pick6: %s", what);
  if (quoted) {
    std::fputc('\'', stderr);
    CommandPutQuoted(quoted);
    std::fputc('\'', stderr);
  }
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

void CommandPutQuoted(const char* text) {
  for (const char* c = text; *c != '\0'; ++c) {
    auto byte = static_cast<unsigned char>(*c);
    if (byte < 0x20 || byte == 0x7F || byte == '\\')
      std::fprintf(stderr, "\\x%02x", byte);
    else
      std::fputc(byte, stderr);
  }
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

void CommandWriteHelp(FILE* out) {
  std::fputs(
      "Usage: pick6 [--save FILE]\n"
      "       pick6 --print UPPER [COUNT]\n"
      "Picks rows of six lottery numbers in a full-screen terminal of at least 80 x 25.\n"
      "Type the highest number of the game, then at each row: any key keeps it,\n"
      "N draws it again, Q quits. TZ shapes the clock reading that seeds the draws.\n"
      "\n"
      "  --save FILE            append each kept row to FILE as a line: the local date\n"
      "                         and time, a tab, the range, a tab, the six numbers\n"
      "  --print UPPER [COUNT]  write COUNT rows (1 to 1000000000, default 1) of six\n"
      "                         numbers in 1..UPPER (6 to 99) to standard output and\n"
      "                         exit; no terminal is needed\n"
      "  -h, --help             show this help and exit\n"
      "  -V, --version          show the version and exit\n"
      "\n"
      "Exit status: 0 quit with Q, or --print, --help or --version done; 1 input\n"
      "ended, or --help or --version could not write; 2 bad usage or a terminal or\n"
      "FILE it cannot use; 3 picks lost (kept rows not saved to FILE, or output not\n"
      "written). Ended by SIGINT, SIGTERM, SIGHUP or SIGQUIT, pick6 restores the\n"
      "terminal and dies by that signal (the shell shows 128 + its number).\n",
      out);
}
