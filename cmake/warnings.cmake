function(sonavik_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
  if(SONAVIK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
