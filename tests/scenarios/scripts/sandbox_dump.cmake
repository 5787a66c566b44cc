# cmake -P: a scenario run of the sandbox, and what its dump must show: the scenario's stored values
# and the sandbox's counters in "prefs", the log lines its taps, keys, timer and reload wrote (with
# level and context), a named snapshot and a last one named "final".
#   -DHARBOR_RUN=exe -DSCENARIO=file -DWORK=scratch dir
foreach(v HARBOR_RUN SCENARIO WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "sandbox_dump: -D${v}= is missing")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
set(dump ${WORK}/sandbox_run.dump.json)
execute_process(COMMAND ${HARBOR_RUN} --headless --scene Sandbox --scenario ${SCENARIO} --dump ${dump} --data-dir ${WORK}/data
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the run exited ${status}\n${out}${err}")
endif()
if(NOT out MATCHES "headless Sandbox: 240 frames, 4 s of game time at 60 fps, seed 7")
  message(FATAL_ERROR "unexpected summary: ${out}")
endif()
file(READ ${dump} json)

function(expect_json want)
  string(JSON got ERROR_VARIABLE problem GET "${json}" ${ARGN})
  if(problem)
    message(FATAL_ERROR "dump: ${ARGN}: ${problem}")
  endif()
  if(NOT "${got}" STREQUAL "${want}")
    message(FATAL_ERROR "dump: ${ARGN} is \"${got}\", expected \"${want}\"")
  endif()
endfunction()

string(JSON snapshots LENGTH "${json}" snapshots)
if(NOT snapshots EQUAL 2)
  message(FATAL_ERROR "dump: ${snapshots} snapshots, expected the scenario's one and \"final\"")
endif()
expect_json(before-reload snapshots 0 name)
expect_json(120 snapshots 0 frame)
expect_json(final snapshots 1 name)
expect_json(240 snapshots 1 frame)

# The scenario's values went into the store before the scene; the sandbox's counters: the timer's
# ticks at 1 s and 2 s, one called, one after the reload; one G; one tap.
foreach(pair CoinsCount=500 PlayerName=Ada Volume=0.75 SandboxTicks=4 SandboxKeyPresses=1 SandboxTaps=1)
  string(REPLACE "=" ";" kv ${pair})
  list(GET kv 0 key)
  list(GET kv 1 value)
  expect_json(${value} snapshots 1 prefs ${key})
endforeach()
string(JSON keys LENGTH "${json}" snapshots 1 prefs)
if(NOT keys EQUAL 6)
  message(FATAL_ERROR "dump: the final prefs hold ${keys} keys, expected 6")
endif()
# Before the reload only the first two ticks had happened.
expect_json(2 snapshots 0 prefs SandboxTicks)

# The log lines, each with its level and context, in the order they were written.
set(lines
  "Info|Persistent|Sandbox scene start 1 (session clock at 0.00 s)"
  "Info|Sandbox|Sandbox pointer down at (270, 240)"
  "Info|Sandbox|Sandbox pointer up at (270, 240), tap 1"
  "Info|Sandbox|Sandbox tick 1"
  "Info|Sandbox|Sandbox key G pressed (1 so far)"
  "Info|Sandbox|Sandbox tick 2"
  "Info|Sandbox|Sandbox tick 3"
  "Info|Sandbox|Sandbox reloading the scene"
  "Info|Persistent|Sandbox scene start 2 (session clock at 2.52 s)"
  "Info|Sandbox|Sandbox tick 4")
string(JSON count LENGTH "${json}" snapshots 1 log)
math(EXPR last "${count} - 1")
set(next 0)
list(LENGTH lines wanted)
foreach(i RANGE 0 ${last})
  if(next EQUAL wanted)
    break()
  endif()
  string(JSON level GET "${json}" snapshots 1 log ${i} level)
  string(JSON context GET "${json}" snapshots 1 log ${i} context)
  string(JSON text GET "${json}" snapshots 1 log ${i} text)
  list(GET lines ${next} line)
  if("${level}|${context}|${text}" STREQUAL "${line}")
    math(EXPR next "${next} + 1")
  endif()
endforeach()
if(NOT next EQUAL wanted)
  list(GET lines ${next} line)
  message(FATAL_ERROR "dump: the final log lacks \"${line}\" (or has it out of order); it has ${count} lines")
endif()
file(REMOVE_RECURSE ${WORK})
