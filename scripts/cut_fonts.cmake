# The Noto fonts of Japanese, Korean, Chinese, Arabic and Hindi, cut from Debian's font packages to the
# characters of the language files (scripts/cut_fonts.py) into content/Fonts/Noto/, where the desktop
# and the browser's packed content read them. A language file or the art settings changed: cut again.
# Debian's python3 first: fonttools is a Debian package (python3-fonttools).
find_program(HARBOR_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(HARBOR_PYTHON python3 REQUIRED)
set(HARBOR_NOTO_DIR ${CMAKE_SOURCE_DIR}/content/Fonts/Noto)
set(HARBOR_NOTO_FONTS)
foreach(f JP-Regular.otf JP-Bold.otf KR-Regular.otf KR-Bold.otf SC-Regular.otf SC-Bold.otf Arabic-Regular.ttf
          Arabic-Bold.ttf Devanagari-Regular.ttf Devanagari-Bold.ttf)
  list(APPEND HARBOR_NOTO_FONTS ${HARBOR_NOTO_DIR}/NotoSans${f})
endforeach()
file(GLOB HARBOR_LANG_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/content/Resources/Lang/*.txt)
add_custom_command(OUTPUT ${HARBOR_NOTO_FONTS}
  COMMAND ${HARBOR_PYTHON} ${CMAKE_SOURCE_DIR}/scripts/cut_fonts.py ${CMAKE_SOURCE_DIR}/content
  DEPENDS ${CMAKE_SOURCE_DIR}/scripts/cut_fonts.py ${HARBOR_LANG_FILES} ${CMAKE_SOURCE_DIR}/content/Settings/ArtInstaller.json
  COMMENT "Cutting the Noto fonts to the language files' characters" VERBATIM)
add_custom_target(harbor_fonts ALL DEPENDS ${HARBOR_NOTO_FONTS})
