// The terminfo library's side of the parameter language's fuzz target.
#include <setjmp.h>

#include <csignal>

#include "fuzz_params_rules.h"

// Last: it defines every capability's name as a macro.
#include <term.h>

// The library's own release of what it keeps of the strings it expanded.
// Exported, though no header declares it; weak, so that a library without
// it still links (the target then grows, as it would without this).
extern "C" void _nc_free_tparm(TERMINAL* terminal) __attribute__((weak));

namespace fuzz_params {
namespace {

sigjmp_buf libraryTrapped;
void LibraryTrapped(int) { siglongjmp(libraryTrapped, 1); }

void ClearLibraryStatics() {
  std::string clear;
  for (char letter = 'A'; letter <= 'Z'; ++letter) clear += std::string("%{0}%P") + letter;
  tiparm(clear.c_str());
}

void ForgetStrings() {
  if (_nc_free_tparm) _nc_free_tparm(cur_term);
}

}  // namespace

Library LibraryExpand(const std::string& format, const int* p, std::string* result) {
  ClearLibraryStatics();
  static bool trapping = (std::signal(SIGFPE, LibraryTrapped), true);
  (void)trapping;
  if (sigsetjmp(libraryTrapped, 1) != 0) {
    ForgetStrings();
    return Library::kTrapped;
  }
  const char* expanded = tiparm(format.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  Library what = expanded ? Library::kExpanded : Library::kRefused;
  if (expanded) *result = expanded;
  ForgetStrings();
  return what;
}

}  // namespace fuzz_params

// The library's trap is LibraryExpand's to catch, not the sanitizer's to
// report: of every program that links this.
extern "C" const char* __asan_default_options() { return "handle_sigfpe=0"; }
