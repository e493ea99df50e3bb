# Runs the simulator, which must fail with a message matching PATTERN.
#   cmake -DSIM=… -DARGS="a;b" -DPATTERN=… -P expect_error.cmake
execute_process(COMMAND ${SIM} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the simulator accepted ${ARGS}:\n${out}")
endif()
if(NOT err MATCHES "${PATTERN}")
  message(FATAL_ERROR "the message does not match '${PATTERN}':\n${err}")
endif()
