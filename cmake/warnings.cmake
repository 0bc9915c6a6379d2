# The warnings every target of ours is built with: the folders' libraries, the
# program, the tests, the benchmarks and the build's own tools. Outside headers
# come in through imported targets or the compiler's own folders, which the
# compiler treats as system headers, so their warnings stay out.
#
# Not -Werror: GCC's flow-based warnings (array bounds, string overflow, maybe
# uninitialized) change with the optimization level and the sanitizers, so a
# build type or compiler update could stop a build over a false report.
set(ORVANTA_WARNINGS -Wall -Wextra -Wshadow)

function(orvanta_warnings target)
  target_compile_options(${target} PRIVATE ${ORVANTA_WARNINGS})
endfunction()

# AddressSanitizer with UndefinedBehaviorSanitizer on everything built here, for a
# build folder of its own (scripts/test-sanitize.sh builds and runs the tests so).
# Any undefined behaviour stops the program, so a test cannot pass over it.
option(ORVANTA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORVANTA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# ThreadSanitizer on everything built here, for a build folder of its own
# (scripts/test-tsan.sh builds and runs the tests so). It cannot be combined with
# AddressSanitizer.
option(ORVANTA_TSAN "Build with ThreadSanitizer" OFF)
if(ORVANTA_TSAN)
  if(ORVANTA_SANITIZE)
    message(FATAL_ERROR "ORVANTA_TSAN and ORVANTA_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
