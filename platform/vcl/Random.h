#pragma once
// The program's one pseudo-random generator. Every random choice of the program draws from the
// IRandom that the main window is given, so that a test can give it draws of its own.
#include <cstdint>

class IRandom {
 public:
  virtual ~IRandom() = default;
  // A whole number from 0 to n - 1, each with equal chance; 0 for a bound of 0 or less.
  virtual int Random(int n) = 0;
  // Seeds the generator from the clock.
  virtual void Randomize() = 0;
};

// xoshiro256** with rejection sampling, so that every bound is drawn without bias.
class TRandom : public IRandom {
 public:
  TRandom();  // seeded with a fixed value until Randomize or Seed
  int Random(int n) override;
  void Randomize() override;
  void Seed(std::uint64_t seed);

 private:
  std::uint64_t Next();
  std::uint64_t state_[4];
};
