# The web build's programs.
# - tankgame_node: the headless runner compiled for node, on the machine's own files (content,
#   save folder, report), so the bot's seeded runs can be held against the native ones. Built
#   only when asked for.
set(tank_wasm_link_options -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB)

add_executable(tankgame_node EXCLUDE_FROM_ALL main.cpp)
target_link_libraries(tankgame_node PRIVATE tank_app tank_warnings)
target_link_options(tankgame_node PRIVATE ${tank_wasm_link_options} -sENVIRONMENT=node -sNODERAWFS=1
  -sEXIT_RUNTIME=1)
