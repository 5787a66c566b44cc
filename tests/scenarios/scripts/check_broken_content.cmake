# cmake -P: --check-content on the broken fixture lists exactly its problems and exits 1, and a start
# of one of its scenes stops with the same line and exit status 1.
#   -DHARBOR_RUN=exe -DFIXTURE=dir -DLANG=content/Resources/Lang -DWORK=scratch dir
# The shipped language files go in beside the fixture: without them the folder would also have the
# language module's "no language file" problem, which is not what this fixture is about.
foreach(v HARBOR_RUN FIXTURE LANG WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "check_broken_content: -D${v}= is missing")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(COPY ${FIXTURE}/ DESTINATION ${WORK}/content)
file(COPY ${LANG} DESTINATION ${WORK}/content/Resources)

execute_process(COMMAND ${HARBOR_RUN} --check-content --content ${WORK}/content
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "--check-content exited ${status}, expected 1\n${out}${err}")
endif()

set(expected
  "Scenes/Syntax.json:3: syntax error: "
  "Scenes/UnknownType.json: Ship:components[0]: unknown component type \"NoSuchComponent\""
  "Scenes/WrongField.json: Ticker:SandboxTicker.interval: expects a number, got a text"
  "Scenes/Dangling.json: Crate:SandboxBobber.target: reference #Crate/Nowhere points to nothing in this file"
  "Templates/BadCrate.json: Crate:SandboxBobber.amplitude: expects a number, got an array"
  "Scenes/UsesBrokenTemplate.json: Crates:SandboxSpawner.prefab: asset Templates/BadCrate.json could not be loaded")
# Compared as text: CMake lists do not split inside the square brackets these lines hold.
string(REGEX MATCHALL "\n" newlines "${out}")
list(LENGTH newlines count)
list(LENGTH expected want)
if(NOT count EQUAL want)
  message(FATAL_ERROR "--check-content listed ${count} problems, expected ${want}:\n${out}")
endif()
set(text "\n${out}")
set(previous -1)
foreach(start IN LISTS expected)
  string(FIND "${text}" "\n${start}" at)
  if(at EQUAL -1 OR NOT at GREATER previous)
    message(FATAL_ERROR "--check-content did not list, in its place, a line starting\n  ${start}\nit listed:\n${out}")
  endif()
  set(previous ${at})
endforeach()
if(NOT err MATCHES "6 problems in 6 files checked")
  message(FATAL_ERROR "no summary of 6 problems on stderr:\n${err}")
endif()

# A start of the scene with the wrong field: the same line, exit status 1, nothing run.
execute_process(COMMAND ${HARBOR_RUN} --headless --content ${WORK}/content --scene WrongField --data-dir ${WORK}/data
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1)
  message(FATAL_ERROR "a start with broken content exited ${status}, expected 1\n${out}${err}")
endif()
list(GET expected 2 line)
string(FIND "${err}" "${line}\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the start did not say\n  ${line}\nit said:\n${err}")
endif()
if(out MATCHES "frames")
  message(FATAL_ERROR "a start with broken content ran frames:\n${out}")
endif()
file(REMOVE_RECURSE ${WORK})
