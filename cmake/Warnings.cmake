# orv_set_warnings(target): the project's warning set, errors in CI.
function(orv_set_warnings target)
  # COM-style interfaces have no virtual destructor by design, so -Wnon-virtual-dtor stays off.
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             -Wcast-align -Wformat=2)
  endif()
  if(ORV_WERROR)
    if(MSVC)
      target_compile_options(${target} PRIVATE /WX)
    else()
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()
