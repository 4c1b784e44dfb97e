// The web build writes and reads floating-point numbers through snprintf, strtof and strtod, its C++
// library having no floating-point to_chars or from_chars: here those equivalents are held to the
// library's own answers.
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

// The text one of the conversions writes for `v`.
template <class Convert, class T>
std::string written(Convert convert, T v) {
    // Fixed notation spells out the zeros, so a tiny float such as 1e-45 needs nearly fifty
    // characters.
    char buf[128];
    auto r = convert(buf, buf + sizeof buf, v);
    EXPECT_EQ(r.ec, std::errc{}) << v;
    // std::to_chars writes no terminating zero, so the length has to come from the returned
    // pointer.
    return std::string(buf, r.ptr);
}

// Floats in fixed notation, doubles in the shortest form.
std::string library(float v) {
    // std::to_chars is overloaded, so its bare name cannot be deduced as Convert; the lambda
    // settles the overload and the format.
    return written([](char* f, char* l, float x) { return std::to_chars(f, l, x, std::chars_format::fixed); },
                   v);
}
std::string byPrintf(float v) {
    return written(eng::compat::toCharsFixedByPrintf, v);
}
// The argument type picks the pair to compare: a float goes to the fixed form, a double to the
// shortest one. Changing the element type of a test's vector therefore changes what that test
// covers.
std::string library(double v) {
    return written([](char* f, char* l, double x) { return std::to_chars(f, l, x); }, v);
}
std::string byPrintf(double v) {
    return written(eng::compat::toCharsByPrintf, v);
}

TEST(CompatToChars, MatchesTheLibraryOnChosenValues) {
    const float inf = std::numeric_limits<float>::infinity();
    // 16777217 is 2^24 + 1, which a float cannot hold; it rounds to 16777216, so both entries must
    // print alike. 1e-45f becomes the smallest subnormal.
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
    // NaN equals nothing, itself included, but here the texts are compared, so equality works.
    EXPECT_EQ(byPrintf(std::numeric_limits<float>::quiet_NaN()),
              library(std::numeric_limits<float>::quiet_NaN()));
}

// Every binary exponent, so powers of two (whose rounding interval is lopsided) and their
// neighbours are covered, and random bit patterns besides.
TEST(CompatToChars, MatchesTheLibraryAcrossFloats) {
    std::vector<float> values;
    // 2^-149 is the smallest subnormal float and 2^127 the largest power of two a float holds.
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.f, e);
        values.insert(values.end(),
                      {p, std::nextafter(p, 0.f), std::nextafter(p, std::numeric_limits<float>::infinity())});
    }
    // A fixed seed repeats the same values from run to run, so a mismatch can be reproduced.
    std::mt19937 rng(7);
    // 0x7f7fffff is the bit pattern of the largest finite float, which keeps infinities and NaNs
    // out; the sign bit is added below for odd i.
    std::uniform_int_distribution<std::uint32_t> bits(0, 0x7f7fffffu);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t b = bits(rng) | (i % 2 ? 0x80000000u : 0u);
        float v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
    }
    int mismatches = 0;
    for (float v : values) {
        // The counter goes up for each mismatch, since && reaches it only when the texts differ,
        // but just the first five are printed. The total is checked after the loop.
        if (byPrintf(v) != library(v) && ++mismatches <= 5)
            ADD_FAILURE() << "by printf " << byPrintf(v) << ", library " << library(v);
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(CompatToChars, ReportsARangeTooShort) {
    // Three characters cannot hold 1234.5. The failure must look like that of std::to_chars:
    // value_too_large, with the pointer at the end of the range.
    char buf[3];
    auto r = eng::compat::toCharsFixedByPrintf(buf, buf + sizeof buf, 1234.5f);
    EXPECT_EQ(r.ec, std::errc::value_too_large);
    EXPECT_EQ(r.ptr, buf + sizeof buf);
}

TEST(CompatToChars, DoublesMatchTheLibraryInTheirShortestForm) {
    // Many of these lie near the switch between notations. The library takes the shorter text and
    // prefers fixed on a tie: 100 stays 100 because 1e+02 is longer, while 0.0001 becomes 1e-04.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  -1.5,
                                  0.1,
                                  0.0001,
                                  1e-5,
                                  123456.0,
                                  1e15,
                                  1e16,
                                  1e21,
                                  1e22,
                                  1e23,
                                  5e-324,
                                  1.7976931348623157e308,
                                  2.5e-7,
                                  1234567890123456789.0,
                                  0.3,
                                  100.0,
                                  9.999999999999999e22,
                                  std::numeric_limits<double>::infinity()};
    // Starts at the smallest subnormal, 2^-1074; steps of seven give 300 exponents, the last being
    // 1019.
    for (int e = -1074; e <= 1023; e += 7) {
        const double p = std::ldexp(1.0, e);
        // 1e308 is above all these powers, so the second nextafter steps upwards.
        values.insert(values.end(), {p, std::nextafter(p, 0.0), std::nextafter(p, 1e308)});
    }
    std::mt19937_64 rng(11);
    for (int i = 0; i < 20000; ++i) {
        // The mask clears the sign and the lowest exponent bit. The exponent can then not be all
        // ones, so no infinity or NaN comes up; the sign is put back by negating odd entries.
        const std::uint64_t b = rng() & 0x7fefffffffffffffull;
        double v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(i % 2 ? -v : v);
    }
    // Random bit patterns are mostly huge or tiny, so numbers of everyday size are added
    // separately.
    std::uniform_real_distribution<double> plain(-1000.0, 1000.0);
    for (int i = 0; i < 5000; ++i) values.push_back(plain(rng));
    int mismatches = 0;
    for (double v : values)
        if (byPrintf(v) != library(v) && ++mismatches <= 5)
            ADD_FAILURE() << "by printf " << byPrintf(v) << ", library " << library(v);
    EXPECT_EQ(mismatches, 0);
}

TEST(CompatFromChars, DoublesReadAsTheLibraryReadsThem) {
    // Includes texts strtod alone would read differently from std::from_chars: it accepts a
    // leading plus, leading spaces and hexadecimal. An unfinished exponent such as 1e must read as
    // 1 and stop before the e.
    const char* texts[] = {"0",
                           "-0",
                           "1",
                           "-12.5",
                           "0.1",
                           "1e10",
                           "1E-10",
                           "2.5e+3",
                           "123.",
                           ".5",
                           "1e400",
                           "-1e400",
                           "1e-400",
                           "4.9e-324",
                           "2.2250738585072011e-308",
                           "17976931348623157e292",
                           "1e",
                           "1e+",
                           "-",
                           "",
                           "abc",
                           "+1",
                           " 1",
                           "0x10",
                           "12abc",
                           "1.5e3x",
                           "00012",
                           "-.e5"};
    for (const char* t : texts) {
        const std::string s(t);
        // On text that is no number std::from_chars leaves its output alone, so the 7.0 must
        // survive in b as well.
        double a = 7.0, b = 7.0;
        const auto ra = std::from_chars(s.data(), s.data() + s.size(), a);
        const auto rb = eng::compat::fromCharsByStrtod(s.data(), s.data() + s.size(), b);
        EXPECT_EQ(rb.ec, ra.ec) << '"' << t << '"';
        EXPECT_EQ(rb.ptr - s.data(), ra.ptr - s.data()) << '"' << t << '"';
        // Compares bytes because == would take -0.0 for 0.0.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << '"' << t << "\": " << a << " against " << b;
    }
}

}  // namespace
