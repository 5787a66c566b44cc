# The repository's scripts, run against fakes or the built game.
add_test(NAME scripts.setup_waits_for_the_package_lock COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/setup_waits_for_lock.sh)
if(TARGET harbor-run)
  # The game of the build under test, so that a debug or sanitizer build tests its own executable.
  add_test(NAME scripts.play_keeps_the_callers_relative_paths COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/play_resolves_paths.sh)
  set_tests_properties(scripts.play_keeps_the_callers_relative_paths PROPERTIES ENVIRONMENT "HARBOR_PLAY_EXE=$<TARGET_FILE:harbor-run>")
endif()
