# One set of warnings for every target of ours; library headers are included as SYSTEM.
add_library(tank_warnings INTERFACE)
target_compile_options(tank_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wformat=2
  -Wimplicit-fallthrough
  # g++'s own forms; clang (the web build) reads -Wdouble-promotion more widely, flagging every
  # float passed to a double, and has no -Wshadow=local.
  $<$<CXX_COMPILER_ID:GNU>:-Wdouble-promotion -Wshadow=local>
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)  # g++ 12 reports false overlaps inside std::string (PR 105329)
