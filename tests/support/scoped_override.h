// Puts a seam (a function pointer, a record) in a test's hands for one
// scope, and always puts the original back, however the scope is left.
#pragma once

#include <utility>

template <typename T>
class ScopedOverride {
 public:
  // Keeps target's value to put back; the test may change target freely.
  explicit ScopedOverride(T& target) : target_(target), original_(target) {}
  // The same, with value in place for the scope.
  ScopedOverride(T& target, T value) : ScopedOverride(target) { target_ = std::move(value); }
  ~ScopedOverride() { target_ = original_; }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

  const T& Original() const { return original_; }

 private:
  T& target_;
  T original_;
};
