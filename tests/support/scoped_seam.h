// Puts a seam (a function pointer, a record of them) in a test's hands for
// one scope through the setter its layer offers, which returns what it
// replaces; the original always goes back, however the scope is left.
#pragma once

#include <utility>

template <typename T, typename Arg>
class ScopedSeam {
 public:
  using Setter = T (*)(Arg);
  ScopedSeam(Setter set, T value) : set_(set), original_(set(std::move(value))) {}
  // Keeps what is in place, for the test to change with Set.
  explicit ScopedSeam(Setter set) : ScopedSeam(set, T{}) { set_(original_); }
  ~ScopedSeam() { set_(original_); }
  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;

  // Puts value in place for the rest of the scope.
  void Set(T value) { set_(std::move(value)); }
  const T& Original() const { return original_; }

 private:
  Setter set_;
  T original_;
};
