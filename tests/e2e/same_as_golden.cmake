# Runs the simulator and compares its output byte for byte with a recorded one.
#   cmake -DSIM=… -DARGS="a;b" -DGOLDEN=file -P same_as_golden.cmake
# After a deliberate change of the game's output, record again with tests/e2e/record-golden.
execute_process(COMMAND ${SIM} ${ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the simulator failed (${rc}) for ${ARGS}:\n${err}")
endif()
file(READ ${GOLDEN} want)
if(NOT out STREQUAL want)
  string(LENGTH "${out}" got_len)
  string(LENGTH "${want}" want_len)
  message(FATAL_ERROR "output of ${ARGS} differs from ${GOLDEN} (${got_len} bytes, recorded ${want_len})")
endif()
