# Runs one wall test: cmake -DBUILD_DIR=dir -DCONTROL=target
# [-DPROBE=target -DHEADER=name] -P probe.cmake
#
# The control probe must build. A refused probe must then fail to build,
# and for the one reason it exists for: the compiler reports HEADER itself
# missing (GCC: "error: name: No such file or directory", Clang: "'name'
# file not found"). The control building first shows that the probe's source and
# the wall's links are sound, which a refused probe's failure cannot show:
# the compiler stops at the missing header, before what follows it.
function(probe_build target)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target} RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(result ${result} PARENT_SCOPE)
  set(output "${output}" PARENT_SCOPE)
endfunction()

probe_build(${CONTROL})
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the control probe ${CONTROL} does not build:\n${output}")
endif()
if(NOT DEFINED PROBE)
  return()
endif()

probe_build(${PROBE})
if(result EQUAL 0)
  message(FATAL_ERROR "${PROBE} builds: ${HEADER} is within reach")
endif()
string(FIND "${output}" "error: ${HEADER}: No such file or directory" gcc_missing)
string(FIND "${output}" "'${HEADER}' file not found" clang_missing)
if(gcc_missing EQUAL -1 AND clang_missing EQUAL -1)
  message(FATAL_ERROR "${PROBE} fails to build, but not for want of ${HEADER}:\n${output}")
endif()
