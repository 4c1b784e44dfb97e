# One set of warnings for every target of ours; library headers are included as SYSTEM.
add_library(tank_warnings INTERFACE)
target_compile_options(tank_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Wold-style-cast
  -Wcast-align -Woverloaded-virtual -Wdouble-promotion -Wformat=2
  -Wimplicit-fallthrough
  -Wno-restrict)  # g++ 12 reports false overlaps inside std::string (PR 105329)
