// Standard library features that the web build's C++ library (libc++ 13) lacks, each behind one
// name here: the standard call where the library has it, a plain equivalent where it does not.
#pragma once

#include <charconv>

namespace eng::compat {

// std::to_chars(first, last, value, std::chars_format::fixed): the fewest characters that read
// back as `value`, the exact value when that ties ("16777216", "0.1", "-2.5").
std::to_chars_result toCharsFixed(char* first, char* last, float value);

// Each ...By function is the equivalent through the C library (snprintf, strtof, strtod) that the
// plain one is where the C++ library has no floating-point conversions; they are built everywhere
// so that tests hold them to the library's answers.
std::to_chars_result toCharsFixedByPrintf(char* first, char* last, float value);

// std::to_chars(first, last, value) for a double: the fewest digits that read back as `value`, in
// fixed or scientific notation, whichever is shorter ("0.5", "1e+22", "1.2345e-07").
std::to_chars_result toChars(char* first, char* last, double value);
std::to_chars_result toCharsByPrintf(char* first, char* last, double value);

// std::from_chars(first, last, value) for a double in decimal notation: result_out_of_range (and
// `value` untouched) for a number too large or too small for a double.
std::from_chars_result fromChars(const char* first, const char* last, double& value);
std::from_chars_result fromCharsByStrtod(const char* first, const char* last, double& value);

}  // namespace eng::compat
