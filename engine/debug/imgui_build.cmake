# Dear ImGui for the in-game log console. Debian ships the core prebuilt (libimgui.a) and the back
# ends only as example sources, and its prebuilt OpenGL back end loads desktop GL, which an EGL /
# GL ES 3 context cannot serve. So the SDL2 and OpenGL ES 3 back ends are compiled here and linked
# into the engine; the core comes from the library (or from sources, where a system ships them).
set(HARBOR_IMGUI_BACKENDS_DIR "" CACHE PATH "Folder with imgui_impl_sdl.cpp and imgui_impl_opengl3.cpp")
find_path(HARBOR_IMGUI_BACKEND_SRC imgui_impl_opengl3.cpp
  HINTS ${HARBOR_IMGUI_BACKENDS_DIR}
  PATHS /usr/share/imgui/backends /usr/share/doc/libimgui-dev/examples/backends ${IMGUI_SRC_DIR}/backends
  NO_DEFAULT_PATH)
if(NOT HARBOR_IMGUI_BACKEND_SRC)
  message(FATAL_ERROR "Dear ImGui back-end sources not found (install libimgui-dev, or set HARBOR_IMGUI_BACKENDS_DIR)")
endif()
# SDL2's back end is imgui_impl_sdl.cpp up to 1.86 and imgui_impl_sdl2.cpp after.
find_file(HARBOR_IMGUI_SDL_SRC NAMES imgui_impl_sdl2.cpp imgui_impl_sdl.cpp PATHS ${HARBOR_IMGUI_BACKEND_SRC} NO_DEFAULT_PATH)

add_library(harbor_imgui OBJECT ${HARBOR_IMGUI_SDL_SRC} ${HARBOR_IMGUI_BACKEND_SRC}/imgui_impl_opengl3.cpp)
set_target_properties(harbor_imgui PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(harbor_imgui SYSTEM PUBLIC ${IMGUI_DIR} ${IMGUI_DIR}/backends)
# GL ES 3 everywhere (the desktop build uses Mesa's GLES, like the phone).
target_compile_definitions(harbor_imgui PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_compile_options(harbor_imgui PRIVATE -w)  # third-party code: its warnings are not ours to fix
target_link_libraries(harbor_imgui PUBLIC SDL2::SDL2 PkgConfig::GLES)

if(EXISTS ${IMGUI_SRC_DIR}/imgui.cpp)
  target_sources(harbor_imgui PRIVATE ${IMGUI_SRC_DIR}/imgui.cpp ${IMGUI_SRC_DIR}/imgui_draw.cpp
    ${IMGUI_SRC_DIR}/imgui_tables.cpp ${IMGUI_SRC_DIR}/imgui_widgets.cpp)
  set(HARBOR_IMGUI_CORE "")
else()
  # Debian's core uses the system stb (truetype, rect_pack) from libstb: that must come after it
  # on the link line, which an imported target with its own link interface guarantees.
  find_library(HARBOR_IMGUI_CORE_LIB imgui REQUIRED)
  add_library(harbor_imgui_core STATIC IMPORTED)
  set_target_properties(harbor_imgui_core PROPERTIES IMPORTED_LOCATION ${HARBOR_IMGUI_CORE_LIB})
  target_link_libraries(harbor_imgui_core INTERFACE PkgConfig::STB m)
  set(HARBOR_IMGUI_CORE harbor_imgui_core)
endif()

# The back ends go inside the engine archive (linked whole), so their definitions come before the
# library's own back-end objects are ever looked at.
target_sources(engine PRIVATE $<TARGET_OBJECTS:harbor_imgui>)
target_include_directories(engine SYSTEM PRIVATE ${IMGUI_DIR} ${IMGUI_DIR}/backends)
target_compile_definitions(engine PRIVATE IMGUI_IMPL_OPENGL_ES3 HARBOR_HAS_IMGUI=1)
target_link_libraries(engine PUBLIC ${HARBOR_IMGUI_CORE})
