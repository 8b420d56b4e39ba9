// The parameter language three ways: the one-pass form, the full machine
// and the terminfo library, on strings made from the fuzzer's bytes, either
// as they come (malformed ones too) or drawn from the language's grammar.
//
// Compares, for every string and parameter list:
//   - where the one-pass form takes the string, its bytes with the
//     machine's, or that both find the result too long;
//   - DescExpand's result with the machine's;
//   - where the machine expands the string, its bytes with the library's.
// Leaves alone (the rules of fuzz_params_rules.h, each unit-tested):
//   - a string the one-pass form declines (it says so: -2);
//   - with the library, a string the machine refuses (a code the language
//     lacks or cut short, a string parameter, a stack too deep, a constant
//     too large, a result too long): the library guesses at what it is
//     given, and would read an integer as a pointer for %s;
//   - a string without a single %p (PushesAParameter): the library then
//     pushes parameters of its own accord, as termcap's strings had them,
//     where the language pops 0 from an empty stack (no entry of the
//     database has such a string);
//   - the rest of ours after a %c of a value whose low byte is 0, where
//     the library's result ends (CutByNul): its NUL ends it, where ours is
//     the byte 0x80;
//   - a string on which the library traps (LibraryExpand): it divides the
//     least int by -1, which ours wraps.
//
// Input: a flags byte (bit 0: the rest is grammar, else the string itself),
// two parameters of four bytes each and seven of one byte (less 20, so that
// some are negative), then the string's bytes or the grammar's choices.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_params_rules.h"
#include "model_terminal.h"
#include "params.h"

namespace {

constexpr int kCapacity = 4096;

struct Input {
  const uint8_t* data;
  size_t size;
  size_t at;
  bool More() const { return at < size; }
  int Next() { return at < size ? data[at++] : 0; }
};

// A string of the language, each choice a byte of the input.
class Grammar {
 public:
  explicit Grammar(Input* input) : in_(input) {}

  std::string Format() {
    std::string format = in_->Next() % 4 == 0 ? "%i" : "";
    for (int count = 1 + in_->Next() % 4; count > 0 && in_->More(); --count) format += Statement(0);
    return format;
  }

 private:
  std::string Expression(int depth) {
    static const char* const kLeaves[] = {"%p1",           "%p2",  "%p3",  "%p9", "%{0}", "%{7}",
                                          "%{2147483647}", "%'A'", "%'%'", "%ga", "%gZ",  "%{300}"};
    static const char* const kBinary[] = {"%+", "%-", "%*", "%/", "%m", "%&", "%|", "%^", "%=", "%>", "%<", "%A", "%O"};
    int kind = in_->Next() % 10;
    if (depth > 3 || kind < 4) return kLeaves[in_->Next() % 12];
    if (kind < 8) return Expression(depth + 1) + Expression(depth + 1) + kBinary[in_->Next() % 13];
    return Expression(depth + 1) + (in_->Next() % 2 ? "%!" : "%~");
  }

  // A number's code: flags ('-' after a ':'), width, precision and
  // conversion, each from the input.
  std::string Number() {
    static const char kFlags[] = {':', '#', ' ', '0', '-', ':', '#'};
    static const char kConversions[] = {'d', 'o', 'x', 'X'};
    std::string code = "%";
    int flags = in_->Next();
    for (int i = 0; i < 7; ++i)
      if (flags & (1 << i) && (kFlags[i] != '-' || code.find(':') != std::string::npos)) code += kFlags[i];
    if (int width = in_->Next() % 12) code += std::to_string(width);
    if (int precision = in_->Next() % 8; precision > 0) code += "." + std::to_string(precision - 1);
    return code + kConversions[in_->Next() % 4];
  }

  std::string Statement(int depth) {
    switch (in_->Next() % 11) {
      case 0:
      case 1:
      case 2: return Expression(0) + Number();
      case 3: return "text";
      case 4: return Expression(0) + (in_->Next() % 2 ? "%Pa" : "%PB");
      case 5: return Expression(0) + "%c";
      case 6: return in_->Next() % 2 ? "$<5>" : "%%";
      case 7: return "%'" + std::string(1, static_cast<char>(' ' + in_->Next() % 90)) + "'%c";
      default: {
        if (depth == 3) return "x";
        std::string branch = "%?" + Expression(0) + "%t" + Statement(depth + 1);
        for (int n = in_->Next() % 3; n > 0; --n) branch += "%e" + Expression(0) + "%t" + Statement(depth + 1);
        if (in_->Next() % 2) branch += "%e" + Statement(depth + 1);
        return in_->Next() % 8 ? branch + "%;" : branch;  // now and then left open
      }
    }
  }

  Input* in_;
};

[[noreturn]] void Fail(const std::string& format, const int* p, const std::string& what, const std::string& ours,
                       const std::string& theirs) {
  std::fprintf(stderr,
               "params check failed: %s\n  format \"%s\"\n  with %d %d %d ...\n  ours   \"%s\"\n  theirs \"%s\"\n",
               what.c_str(), format.c_str(), p[0], p[1], p[2], ours.c_str(), theirs.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input{data, size, 0};
  int flags = input.Next();
  int p[kDescMaxParameters] = {};
  for (int i = 0; i < 2; ++i) {
    uint32_t value = 0;
    for (int b = 0; b < 4; ++b) value = value << 8 | static_cast<uint32_t>(input.Next());
    p[i] = static_cast<int>(value);
  }
  for (int i = 2; i < kDescMaxParameters; ++i) p[i] = input.Next() - 20;
  std::string format;
  if (flags & 1) {
    format = Grammar(&input).Format();
  } else {
    format.assign(reinterpret_cast<const char*>(data + input.at), size - input.at);
    format.resize(std::strlen(format.c_str()));  // a C string ends at its first NUL
  }

  static char simple[kCapacity], machine[kCapacity], full[kCapacity];
  int simpleSize = DescExpandSimple(format.c_str(), p, kDescMaxParameters, simple, kCapacity);
  int machineSize = DescExpandMachine(format.c_str(), p, kDescMaxParameters, nullptr, machine, kCapacity);
  int fullSize = DescExpand(format.c_str(), p, kDescMaxParameters, nullptr, full, kCapacity);
  std::string ours = machineSize >= 0 ? std::string(machine, static_cast<size_t>(machineSize)) : "<refused>";
  if (simpleSize != -2) {
    std::string one = simpleSize >= 0 ? std::string(simple, static_cast<size_t>(simpleSize)) : "<refused>";
    if (one != ours) Fail(format, p, "the one-pass form and the machine differ", one, ours);
  }
  if (fullSize != machineSize || (fullSize >= 0 && std::memcmp(full, machine, static_cast<size_t>(fullSize)) != 0))
    Fail(format, p, "DescExpand and the machine differ", std::string(full, fullSize > 0 ? fullSize : 0), ours);
  if (machineSize < 0 || !fuzz_params::PushesAParameter(format)) return 0;

  // The library keeps padding marks for output to time; ours are those
  // written in the string, which it is given without them.
  std::string theirs;
  fuzz_params::Library library = fuzz_params::LibraryExpand(Unpadded(format.c_str()), p, &theirs);
  if (library == fuzz_params::Library::kTrapped) return 0;
  if (library == fuzz_params::Library::kRefused)
    Fail(format, p, "the library refused what the machine expands", ours, "<refused>");
  if (ours != theirs && !fuzz_params::CutByNul(ours, theirs))
    Fail(format, p, "the machine and the library differ", ours, theirs);
  return 0;
}
