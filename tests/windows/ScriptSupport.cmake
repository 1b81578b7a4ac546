# Shared by the check scripts that run with cmake -P.

# run(command...): runs the command and stops the script when it fails, with what it printed;
# its standard output is left in `output`.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${output}${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

# write_msvc_stand_in_headers(folder): Microsoft's headers are not here, and the public header
# needs nothing from <wchar.h> but wchar_t, so an empty one in `folder` stands in for it.
function(write_msvc_stand_in_headers folder)
  file(WRITE ${folder}/wchar.h "")
endfunction()
