#pragma once
// The program's one pseudo-random generator. Every random choice of the program draws from the
// IRandom that the main window is given; tests give it a ScriptedRandom instead.
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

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

// Draws given one by one by a test; records every bound asked for, in order.
// A draw with no scripted value left, or a value outside its bound, throws std::logic_error,
// so that a draw the code should not make shows up in the test.
class ScriptedRandom : public IRandom {
 public:
  ScriptedRandom() = default;
  ScriptedRandom(std::initializer_list<int> draws) : draws_(draws) {}
  void Push(std::initializer_list<int> draws) { draws_.insert(draws_.end(), draws); }
  void Push(int draw) { draws_.push_back(draw); }
  int Random(int n) override;
  void Randomize() override { ++randomizeCount_; }

  const std::vector<int>& Bounds() const { return bounds_; }
  void ClearBounds() { bounds_.clear(); }
  std::size_t Remaining() const { return draws_.size(); }
  int RandomizeCount() const { return randomizeCount_; }

 private:
  std::deque<int> draws_;
  std::vector<int> bounds_;
  int randomizeCount_ = 0;
};
