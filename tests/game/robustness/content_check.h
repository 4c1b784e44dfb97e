// Feeds one piece of content text to a fresh ContentLibrary and checks what the loader says about
// it: it never crashes, a failure always comes with a message, and every message starts with the
// file's name, a line and column and a JSON path ("file:3:7: /a/b: ...").
#pragma once

#include <string>
#include <string_view>

namespace robustness {

// The first message that breaks the rule (or the reason for a false outcome), empty when all is well.
std::string checkContentText(bool scene, std::string_view text);

}  // namespace robustness
