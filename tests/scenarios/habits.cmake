# The tree's habits, checked with the tests: the C++ follows .clang-format, clang-tidy finds nothing
# (.clang-tidy), and the generated content is what its scripts write.
find_program(HARBOR_CLANG_FORMAT clang-format)
find_program(HARBOR_RUN_CLANG_TIDY run-clang-tidy)
find_package(Python3 COMPONENTS Interpreter)

if(HARBOR_CLANG_FORMAT)
  add_test(NAME habits.format COMMAND ${CMAKE_SOURCE_DIR}/scripts/format --check)
  add_test(NAME scripts.format_check_names_a_misformatted_file
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/format_check_finds_misformatted.sh)
endif()

# Over this build's compile_commands.json, with every core: about 18 CPU-minutes for the tree, so
# `ctest -LE tidy` leaves it out while iterating.
if(HARBOR_RUN_CLANG_TIDY AND CMAKE_EXPORT_COMPILE_COMMANDS)
  include(ProcessorCount)
  ProcessorCount(HARBOR_CORES)
  if(HARBOR_CORES EQUAL 0)
    set(HARBOR_CORES 1)
  endif()
  add_test(NAME habits.tidy COMMAND ${CMAKE_SOURCE_DIR}/scripts/tidy)
  set_tests_properties(habits.tidy PROPERTIES
    ENVIRONMENT "HARBOR_TIDY_BUILD=${CMAKE_BINARY_DIR};HARBOR_TIDY_JOBS=${HARBOR_CORES}"
    PROCESSORS ${HARBOR_CORES} TIMEOUT 1800 LABELS tidy)
  add_test(NAME scripts.tidy_check_names_its_findings COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/tidy_check_finds_findings.sh)
endif()

if(Python3_Interpreter_FOUND)
  add_test(NAME habits.generated_content_is_current
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/scripts/generated_content_is_current.sh)
endif()
