# The web build's programs.
# - tankgame_web: the game's page, built into build/web/site with index.html beside it: the window's
#   front end on the web platform, WebGL 2, Web Audio through emscripten's OpenAL, the content and
#   the fonts packed into one preloaded file (tankgame.data).
# - tankgame_node: the headless runner compiled for node, on the machine's own files (content,
#   save folder, report), so the bot's seeded runs can be held against the native ones. Built only
#   when asked for.
set(tank_wasm_link_options -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB)
set(tank_site ${CMAKE_BINARY_DIR}/site)

set(tank_fonts /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
# SHELL: keeps CMake from folding the repeated option into one.
set(tank_pack "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content")
foreach(font ${tank_fonts})
  list(APPEND tank_pack "SHELL:--preload-file ${font}@${font}")
endforeach()
file(GLOB_RECURSE tank_content CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
get_target_property(tank_platform_js engine_platform TANK_JS_LIBRARY)

add_executable(tankgame_web web_main.cpp desktop.cpp)
target_link_libraries(tankgame_web PRIVATE tank_app engine_render tank_warnings)
set_target_properties(tankgame_web PROPERTIES OUTPUT_NAME tankgame RUNTIME_OUTPUT_DIRECTORY ${tank_site}
  LINK_DEPENDS "${tank_content};${tank_platform_js};${tank_fonts}")
target_link_options(tankgame_web PRIVATE ${tank_wasm_link_options} ${tank_pack}
  -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -lidbfs.js
  "SHELL:--js-library ${tank_platform_js}"
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_tank_web_state,_tank_web_save_copied
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString)
# Function names in the browser's stack traces, and the runtime's own checks.
option(TANK_WEB_DEBUG "Web build: names in stack traces and the runtime's assertions" OFF)
if(TANK_WEB_DEBUG)
  target_link_options(tankgame_web PRIVATE --profiling-funcs -sASSERTIONS=1)
endif()
add_custom_command(OUTPUT ${tank_site}/index.html DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_SOURCE_DIR}/web/index.html ${tank_site}/index.html)
add_custom_target(tankgame_web_page DEPENDS ${tank_site}/index.html)
add_dependencies(tankgame_web tankgame_web_page)

add_executable(tankgame_node EXCLUDE_FROM_ALL main.cpp)
target_link_libraries(tankgame_node PRIVATE tank_app tank_warnings)
target_link_options(tankgame_node PRIVATE ${tank_wasm_link_options} -sENVIRONMENT=node -sNODERAWFS=1
  -sEXIT_RUNTIME=1)
