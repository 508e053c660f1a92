/*
 * Spreads a 64-bit seed over four state words with SplitMix, steps them in Next and reduces the
 * output to a range in Random. Equal seeds give equal sequences.
 */
#include "Random.h"

#include <chrono>

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
// k must be 1 to 63, because a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

TRandom::TRandom() { Seed(0); }

void TRandom::Seed(std::uint64_t seed) {
  // SplitMix advances seed through its reference, so the four words come from different inputs and
  // cannot all be zero, a state that Next could never leave.
  for (auto& s : state_) s = SplitMix(seed);
}

void TRandom::Randomize() {
  auto now = std::chrono::system_clock::now().time_since_epoch().count();
  auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
  Seed(static_cast<std::uint64_t>(now) ^ Rotl(static_cast<std::uint64_t>(steady), 32));
}

std::uint64_t TRandom::Next() {
  // The result is taken from the state before it is stepped.
  const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = Rotl(state_[3], 45);
  return result;
}

int TRandom::Random(int n) {
  if (n <= 0) return 0;
  const auto bound = static_cast<std::uint64_t>(n);
  // Reject the top partial range so that every value keeps the same chance.
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  std::uint64_t x;
  do x = Next();
  while (x >= limit);
  return static_cast<int>(x % bound);
}
