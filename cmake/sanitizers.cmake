# Applied to every target of the tree, so that the libraries and the tests
# agree on the instrumented runtime.
if(SONAVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
