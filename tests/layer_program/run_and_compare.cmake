# Runs a build of the layer program and compares what it prints with the
# expected observations. -DCOMMAND=<list> -DEXPECTED=<file>
execute_process(COMMAND ${COMMAND} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE code
                TIMEOUT 280)
string(REPLACE "\r" "" output "${output}")
file(READ ${EXPECTED} expected)
if(NOT code EQUAL 0 OR NOT output STREQUAL expected)
  message(FATAL_ERROR "exit code ${code}\n--- printed:\n${output}\n--- expected:\n${expected}\n--- stderr:\n${errors}")
endif()
