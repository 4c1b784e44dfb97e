// The web build writes fixed-notation floats through snprintf and strtof, its C++ library having no
// floating-point to_chars: here that equivalent is held to the library's own answers.
#include "engine/core/compat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string library(float v) {
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, r.ptr);
}

std::string byPrintf(float v) {
    char buf[128];
    auto r = eng::compat::toCharsFixedByPrintf(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc{}) << v;
    return std::string(buf, r.ptr);
}

TEST(CompatToChars, MatchesTheLibraryOnChosenValues) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values = {0.f,        -0.f,
                                       1.f,        -1.f,
                                       0.1f,       0.5f,
                                       2.5f,       -2.5f,
                                       1234.5f,    99.99f,
                                       1e-7f,      3.14159f,
                                       16777216.f, 16777217.f,
                                       1e10f,      1.2345679e10f,
                                       3.4e38f,    1e-38f,
                                       1e-45f,     inf,
                                       -inf,       std::nextafter(1.f, 2.f)};
    for (float v : values) EXPECT_EQ(byPrintf(v), library(v)) << "value bits " << std::signbit(v);
    EXPECT_EQ(byPrintf(std::numeric_limits<float>::quiet_NaN()),
              library(std::numeric_limits<float>::quiet_NaN()));
}

// Every binary exponent, so powers of two (whose rounding interval is lopsided) and their
// neighbours are covered, and random bit patterns besides.
TEST(CompatToChars, MatchesTheLibraryAcrossFloats) {
    std::vector<float> values;
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.f, e);
        values.insert(values.end(),
                      {p, std::nextafter(p, 0.f), std::nextafter(p, std::numeric_limits<float>::infinity())});
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::uint32_t> bits(0, 0x7f7fffffu);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t b = bits(rng) | (i % 2 ? 0x80000000u : 0u);
        float v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
    }
    int mismatches = 0;
    for (float v : values) {
        if (byPrintf(v) != library(v) && ++mismatches <= 5)
            ADD_FAILURE() << "by printf " << byPrintf(v) << ", library " << library(v);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CompatToChars, ReportsARangeTooShort) {
    char buf[3];
    auto r = eng::compat::toCharsFixedByPrintf(buf, buf + sizeof buf, 1234.5f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

}  // namespace
