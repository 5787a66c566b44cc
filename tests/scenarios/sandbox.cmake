# Runs of the real executable. The dump of a sandbox scenario is checked in detail by
# tests/app/harbor_run_test.cpp; these are the plain runs a player or a script makes.
if(TARGET harbor-run)
  set(HARBOR_SCENARIO_OUT ${CMAKE_BINARY_DIR}/scenario-runs)

  # The sandbox starts headless, runs its seconds and says what it did.
  add_test(NAME harbor_run.sandbox_headless
           COMMAND harbor-run --headless --scene Sandbox --seconds 2 --seed 3
                   --data-dir ${HARBOR_SCENARIO_OUT}/sandbox-headless)
  set_tests_properties(harbor_run.sandbox_headless PROPERTIES
    PASS_REGULAR_EXPRESSION "headless Sandbox: 120 frames, 2 s of game time at 60 fps, seed 3.*exit 0")

  # A scenario with a dump; the fixture's steps touch every kind of input.
  add_test(NAME harbor_run.sandbox_scenario
           COMMAND harbor-run --headless --scene Sandbox
                   --scenario ${CMAKE_SOURCE_DIR}/tests/fixtures/app/sandbox_run.json
                   --dump ${HARBOR_SCENARIO_OUT}/sandbox_run.dump.json
                   --data-dir ${HARBOR_SCENARIO_OUT}/sandbox-scenario)
  set_tests_properties(harbor_run.sandbox_scenario PROPERTIES
    PASS_REGULAR_EXPRESSION "headless Sandbox: 240 frames.*dump .*sandbox_run.dump.json, exit 0")

  # The shipped content has no problems.
  add_test(NAME harbor_run.check_content COMMAND harbor-run --check-content)

  # Broken content is listed (the exit status 1 is checked in tests/app).
  add_test(NAME harbor_run.check_broken_content
           COMMAND harbor-run --check-content --content ${CMAKE_SOURCE_DIR}/tests/fixtures/app/broken_content)
  set_tests_properties(harbor_run.check_broken_content PROPERTIES
    PASS_REGULAR_EXPRESSION "Scenes/WrongField.json: Ticker:SandboxTicker.interval: expects a number.*6 problems in")
endif()
