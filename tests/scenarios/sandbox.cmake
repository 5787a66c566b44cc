# Runs of the real executable. The scripts in scripts/ (run with cmake -P, so that a fresh machine
# needs nothing more than the build) check what a run printed and wrote.
if(TARGET harbor-run)
  set(HARBOR_SCENARIO_OUT ${CMAKE_BINARY_DIR}/scenario-runs)
  set(HARBOR_SCENARIO_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/scripts)

  # The sandbox starts headless, runs its seconds and says what it did.
  add_test(NAME harbor_run.sandbox_headless
           COMMAND harbor-run --headless --scene Sandbox --seconds 2 --seed 3
                   --data-dir ${HARBOR_SCENARIO_OUT}/sandbox-headless)
  set_tests_properties(harbor_run.sandbox_headless PROPERTIES
    PASS_REGULAR_EXPRESSION "headless Sandbox: 120 frames, 2 s of game time at 60 fps, seed 3.*exit 0")

  # A scenario on the sandbox whose steps touch every kind of input; its dump must show the stored
  # values, the log lines and both snapshots.
  add_test(NAME harbor_run.sandbox_scenario_dump
           COMMAND ${CMAKE_COMMAND} -DHARBOR_RUN=$<TARGET_FILE:harbor-run>
                   -DSCENARIO=${CMAKE_SOURCE_DIR}/tests/fixtures/app/sandbox_run.json
                   -DWORK=${HARBOR_SCENARIO_OUT}/sandbox-scenario
                   -P ${HARBOR_SCENARIO_SCRIPTS}/sandbox_dump.cmake)

  # The shipped content has no problems.
  add_test(NAME harbor_run.check_content COMMAND harbor-run --check-content)

  # Broken content: each problem listed, exit status 1; a start of it stops with the same line.
  add_test(NAME harbor_run.check_broken_content
           COMMAND ${CMAKE_COMMAND} -DHARBOR_RUN=$<TARGET_FILE:harbor-run>
                   -DFIXTURE=${CMAKE_SOURCE_DIR}/tests/fixtures/app/broken_content
                   -DLANG=${CMAKE_SOURCE_DIR}/content/Resources/Lang
                   -DWORK=${HARBOR_SCENARIO_OUT}/broken-content
                   -P ${HARBOR_SCENARIO_SCRIPTS}/check_broken_content.cmake)
endif()
