// Randomised tests take their seed from TAVORIN_SEED when it is set and print the seed
// they use, so that any failure can be replayed exactly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

inline std::uint64_t test_seed() {
  static const std::uint64_t seed = [] {
    std::uint64_t s = std::random_device{}();
    if (const char* env = std::getenv("TAVORIN_SEED")) s = std::stoull(env);
    std::cout << "[ seed     ] TAVORIN_SEED=" << s << std::endl;
    return s;
  }();
  return seed;
}

// A generator seeded from the test seed and the test's own name, so tests stay
// independent of the order they run in.
inline std::mt19937_64 test_rng() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "";
  std::seed_seq seq{static_cast<std::uint32_t>(test_seed()),
                    static_cast<std::uint32_t>(test_seed() >> 32),
                    static_cast<std::uint32_t>(std::hash<std::string>{}(name))};
  return std::mt19937_64(seq);
}
