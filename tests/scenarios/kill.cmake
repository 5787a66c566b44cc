# The store after a kill before each of the game's writes to it (scripts/kill_check.py). The library
# is preloaded into the game, which a sanitizer's runtime forbids (it must come first), so the
# sanitizer builds leave this test to the others.
if(TARGET harbor-run AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_library(kill_at_write MODULE ${CMAKE_SOURCE_DIR}/tests/support/kill_at_write.c)
    set_target_properties(kill_at_write PROPERTIES LINKER_LANGUAGE C)
    target_link_libraries(kill_at_write PRIVATE ${CMAKE_DL_LIBS})
    add_test(NAME harbor_run.kill_before_every_store_write
             COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/kill_check.py
                     --exe $<TARGET_FILE:harbor-run> --preload $<TARGET_FILE:kill_at_write> --jobs 4)
    set_tests_properties(harbor_run.kill_before_every_store_write PROPERTIES
      ENVIRONMENT "SDL_AUDIODRIVER=dummy" PROCESSORS 4 TIMEOUT 600
      PASS_REGULAR_EXPRESSION " 0 split states; 0 failures")
  endif()
endif()
