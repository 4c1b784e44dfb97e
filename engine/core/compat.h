// Standard library features that the web build's C++ library (libc++ 13) lacks, each behind one
// name here: the standard call where the library has it, a plain equivalent where it does not.
#pragma once

#include <charconv>

namespace eng::compat {

// std::to_chars(first, last, value, std::chars_format::fixed): the fewest characters that read
// back as `value`, the exact value when that ties ("16777216", "0.1", "-2.5").
std::to_chars_result toCharsFixed(char* first, char* last, float value);

// The equivalent through snprintf and strtof, which toCharsFixed is where the library has no
// floating-point to_chars; built everywhere so that tests hold it to the library's answers.
std::to_chars_result toCharsFixedByPrintf(char* first, char* last, float value);

}  // namespace eng::compat
