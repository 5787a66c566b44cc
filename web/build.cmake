# The browser build (emcmake; scripts/web sets it up). The same engine, game and app sources as the
# desktop, against the libraries scripts/web builds for wasm, compiled once and linked as
#   harbor-web    the static site in HARBOR_WEB_OUT (page, script, wasm, packed content, manifest,
#                 icon, service worker)
#   harbor-run    harbor-run.js, the command line for node (headless runs, scenarios, dumps, content
#                 checks on the real file system)
#   harbor_bench  the desktop's benchmarks, for node
# No threads: a plain static host cannot send the headers that shared memory needs.
set(HARBOR_WEB_BENCHMARK "" CACHE PATH "Google Benchmark built for wasm (node target)")
foreach(v SDL BULLET SQLITE IMGUI RECAST)
  if(NOT HARBOR_WEB_${v})
    message(FATAL_ERROR "HARBOR_WEB_${v} is not set: configure the browser build through scripts/web")
  endif()
endforeach()

# Header-only libraries come from the system's -dev packages, through a folder of their own so that
# no glibc header shadows emscripten's libc.
set(HARBOR_WEB_SYSINC ${CMAKE_BINARY_DIR}/sysinc)
file(MAKE_DIRECTORY ${HARBOR_WEB_SYSINC})
foreach(d nlohmann glm fmt CLI stb)
  if(NOT EXISTS ${HARBOR_WEB_SYSINC}/${d})
    file(CREATE_LINK /usr/include/${d} ${HARBOR_WEB_SYSINC}/${d} SYMBOLIC)
  endif()
endforeach()

# Exceptions are the wasm's own (-fwasm-exceptions; every browser with WebGL 2 that is still updated
# has them, and node): against emscripten's JavaScript exceptions (-fexceptions, a call out to
# JavaScript around every call that may throw) the headless frame is about 15 % faster and the
# wasm 8 % smaller.
set(HARBOR_WEB_EXCEPTIONS -fwasm-exceptions CACHE STRING "How the wasm throws: -fwasm-exceptions or -fexceptions (through JavaScript)")
set(HARBOR_WEB_FLAGS ${HARBOR_WEB_EXCEPTIONS})
add_compile_options(${HARBOR_WEB_FLAGS})
add_link_options(${HARBOR_WEB_FLAGS})

add_library(web_libs INTERFACE)
target_include_directories(web_libs SYSTEM INTERFACE
  ${HARBOR_WEB_SYSINC} ${HARBOR_WEB_SDL}/include ${HARBOR_WEB_SDL}/include/SDL2 ${HARBOR_WEB_BULLET}/include/bullet
  ${HARBOR_WEB_SQLITE}/include ${HARBOR_WEB_RECAST}/include/recastnavigation ${HARBOR_WEB_IMGUI} ${HARBOR_WEB_IMGUI}/backends)
target_compile_definitions(web_libs INTERFACE FMT_HEADER_ONLY GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
target_link_libraries(web_libs INTERFACE
  ${HARBOR_WEB_SDL}/lib/libSDL2.a
  ${HARBOR_WEB_BULLET}/lib/libBulletDynamics.a ${HARBOR_WEB_BULLET}/lib/libBulletCollision.a ${HARBOR_WEB_BULLET}/lib/libLinearMath.a
  ${HARBOR_WEB_RECAST}/lib/libDetourCrowd.a ${HARBOR_WEB_RECAST}/lib/libDetour.a ${HARBOR_WEB_RECAST}/lib/libRecast.a
  ${HARBOR_WEB_SQLITE}/lib/libsqlite3.a)

file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
set(IMGUI_SOURCES imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp backends/imgui_impl_sdl.cpp
    backends/imgui_impl_opengl3.cpp)
list(TRANSFORM IMGUI_SOURCES PREPEND ${HARBOR_WEB_IMGUI}/)
set_source_files_properties(${IMGUI_SOURCES} PROPERTIES COMPILE_OPTIONS -w)
add_library(engine STATIC ${ENGINE_SOURCES} ${IMGUI_SOURCES})
target_include_directories(engine PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(engine PRIVATE IMGUI_IMPL_OPENGL_ES3 HARBOR_HAS_IMGUI=1)
target_link_libraries(engine PUBLIC web_libs)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(game STATIC ${GAME_SOURCES})
target_link_libraries(game PUBLIC engine)

file(GLOB_RECURSE SAMPLES_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/samples/*.cpp)
add_library(samples STATIC ${SAMPLES_SOURCES})
target_link_libraries(samples PUBLIC game)

file(GLOB_RECURSE APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX ".*/(main|window_runner)\\.cpp$")
add_library(app_lib STATIC ${APP_SOURCES})
target_link_libraries(app_lib PUBLIC samples game)

# Components register themselves from static initialisers: link the archives whole.
function(harbor_web_link target)
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" $<TARGET_FILE:samples> $<TARGET_FILE:game>
                      $<TARGET_FILE:engine> "LINKER:--no-whole-archive")
  target_link_libraries(${target} PRIVATE app_lib samples game engine)
endfunction()

# The link's optimisation (emcc runs Debian's binaryen wasm-opt with it). -Os would save 1 % of the
# wasm for 2 % of frame time with wasm exceptions, and 30 % of frame time with JavaScript ones; -O3
# it is. The benchmarks for node link the same way, so that their wasm/native ratio
# (bench/web_frame.sh) is the site's own.
set(HARBOR_WEB_LINK_OPT -O3 CACHE STRING "The link's optimisation (wasm-opt)")
set(HARBOR_WEB_LINK ${HARBOR_WEB_LINK_OPT} -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMIN_WEBGL_VERSION=2
    -sMAX_WEBGL_VERSION=2 -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0)

# ---- for node ---------------------------------------------------------------------------------------
block()
  add_executable(harbor-run ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/window_runner.cpp)
  harbor_web_link(harbor-run)
  target_compile_definitions(harbor-run PRIVATE HARBOR_SOURCE_CONTENT="${CMAKE_SOURCE_DIR}/content")
  # The real file system (content, data folders, dumps), and the process's exit status.
  target_link_options(harbor-run PRIVATE ${HARBOR_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
  set_target_properties(harbor-run PROPERTIES SUFFIX ".js")
  # The desktop's benchmarks, from the same sources, for the wasm-against-native figures.
  file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  if(BENCH_SOURCES AND HARBOR_WEB_BENCHMARK)
    add_executable(harbor_bench ${BENCH_SOURCES})
    target_include_directories(harbor_bench SYSTEM PRIVATE ${HARBOR_WEB_BENCHMARK}/include)
    harbor_web_link(harbor_bench)
    target_link_libraries(harbor_bench PRIVATE ${HARBOR_WEB_BENCHMARK}/lib/libbenchmark_main.a ${HARBOR_WEB_BENCHMARK}/lib/libbenchmark.a)
    target_compile_definitions(harbor_bench PRIVATE HARBOR_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
                               HARBOR_SOURCE_CONTENT="${CMAKE_SOURCE_DIR}/content")
    target_link_options(harbor_bench PRIVATE ${HARBOR_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
    set_target_properties(harbor_bench PROPERTIES SUFFIX ".js")
  endif()
endblock()

# ---- the site --------------------------------------------------------------------------------------
set(HARBOR_WEB_OUT ${CMAKE_SOURCE_DIR}/build/web CACHE PATH "Where the site is written")
add_executable(harbor-web ${CMAKE_SOURCE_DIR}/web/web_main.cpp)
harbor_web_link(harbor-web)
# The content is packed once into harbor-run.data by web/pack_content.py (the fonts cut to the
# characters the game can show); the page fetches it beside the wasm and writes it into /content,
# where the game reads it as on the desktop.
file(GLOB_RECURSE HARBOR_CONTENT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/*)
# The page and the files around it (copied after the link; the service worker's cache is named after
# a digest of the build, so a new build replaces the old cache on the next visit).
file(GLOB HARBOR_WEB_PAGE CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/site/* ${CMAKE_SOURCE_DIR}/web/stamp_site.mjs
     ${CMAKE_SOURCE_DIR}/web/pack_content.py)
# No eval and no new Function in the script, so the page's Content-Security-Policy needs no 'unsafe-eval'. The page compiles the wasm
# itself while it streams (web/site/boot.js), and the packed content is its own fetch.
target_link_options(harbor-web PRIVATE ${HARBOR_WEB_LINK} -sENVIRONMENT=web -lidbfs.js -sDYNAMIC_EXECUTION=0
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/web/harbor_lib.js"
  -sEXPORTED_FUNCTIONS=_main,_harbor_dump,_harbor_set_hidden,_harbor_resize,_free
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,addRunDependency,removeRunDependency)
set_target_properties(harbor-web PROPERTIES OUTPUT_NAME harbor-run SUFFIX ".js"
  RUNTIME_OUTPUT_DIRECTORY ${HARBOR_WEB_OUT} LINK_DEPENDS "${HARBOR_CONTENT_FILES};${CMAKE_SOURCE_DIR}/web/harbor_lib.js;${HARBOR_WEB_PAGE}")

find_program(HARBOR_NODE node REQUIRED)
# Debian's python3 (fonttools is a Debian package), ahead of any other python3 on the PATH.
find_program(HARBOR_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(HARBOR_PYTHON python3 REQUIRED)
add_custom_command(TARGET harbor-web POST_BUILD
  COMMAND ${HARBOR_PYTHON} ${CMAKE_SOURCE_DIR}/web/pack_content.py ${CMAKE_SOURCE_DIR}/content ${HARBOR_WEB_OUT}/harbor-run.data
  COMMAND ${HARBOR_NODE} ${CMAKE_SOURCE_DIR}/web/stamp_site.mjs ${CMAKE_SOURCE_DIR}/web/site ${HARBOR_WEB_OUT} ${CMAKE_SOURCE_DIR}/content
  VERBATIM)
