# Runs moxhost once and checks its exit status and what it printed, so that
# each way of failing keeps its own status and a clear message.
#   -DMOXHOST=<program, with its emulator before it, '|'-separated>
#   -DARGS=<arguments, '|'-separated> -DEXPECT=<status> -DMATCH=<regular expression>
string(REPLACE "|" ";" command "${MOXHOST}")
string(REPLACE "|" ";" arguments "${ARGS}")
execute_process(COMMAND ${command} ${arguments}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "${EXPECT}")
  message(FATAL_ERROR "moxhost ${ARGS}: status ${status}, expected ${EXPECT}\n${out}${err}")
endif()
if(NOT "${out}${err}" MATCHES "${MATCH}")
  message(FATAL_ERROR "moxhost ${ARGS}: printed no \"${MATCH}\"\n${out}${err}")
endif()
