# Runs cmake/check_layers.cmake against small made-up trees, one file each, and
# checks what it reports. Run as a test:
#   cmake -DCHECK=<check_layers.cmake> -DWORK=<scratch folder> -P check_layers_cases.cmake
cmake_minimum_required(VERSION 3.25)

# The made-up folders: the ground, library on it, radio beside it, app on top.
set(LAYERS_TEXT "lib: \nlibrary: lib\nradio: lib\napp: lib library radio\n")
set(waiting "")
set(failures 0)

# expect_case(<problems> <file below src/> <text> [<report>...] [ALSO <empty file>...])
# The check must find exactly <problems> places (none: it passes), and its output
# must hold each <report>.
function(expect_case problems file text)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "ALSO")
  file(REMOVE_RECURSE ${WORK})
  file(WRITE ${WORK}/layers.txt "${LAYERS_TEXT}")
  file(WRITE ${WORK}/src/${file} "${text}")
  foreach(other ${arg_ALSO})
    file(WRITE ${WORK}/src/${other} "")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${WORK}/src -DLAYERS=${WORK}/layers.txt "-DGROUND_WAITING=${waiting}"
                  -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  # The messages come wrapped over several lines.
  string(REGEX REPLACE "[ \t\n]+" " " flat "${out}")
  set(wrong "")
  if(problems EQUAL 0)
    if(NOT rc EQUAL 0)
      set(wrong "reported a problem")
    endif()
  elseif(rc EQUAL 0)
    set(wrong "passed")
  elseif(NOT flat MATCHES " ${problems} place\\(s\\) against")
    set(wrong "did not report exactly ${problems} place(s)")
  endif()
  foreach(report ${arg_UNPARSED_ARGUMENTS})
    string(FIND "${flat}" "${report}" at)
    if(at EQUAL -1)
      string(APPEND wrong " and did not say \"${report}\"")
    endif()
  endforeach()
  if(wrong)
    message(SEND_ERROR "src/${file} with\n${text}\n: the check ${wrong}. It said:\n${out}")
    math(EXPR failures "${failures} + 1")
    set(failures ${failures} PARENT_SCOPE)
  endif()
endfunction()

# Includes, in every spelling the compiler accepts.
expect_case(1 library/a.cpp [[#include "radio/relay.hpp"]] "src/library/a.cpp includes radio/")
expect_case(1 library/a.cpp [[#include <radio/relay.hpp>]] "src/library/a.cpp includes radio/")
expect_case(1 library/a.cpp [[# include "radio/relay.hpp"]] "src/library/a.cpp includes radio/")
expect_case(1 library/a.cpp "  #  include\t<radio/relay.hpp>" "src/library/a.cpp includes radio/")
expect_case(1 library/a.cpp [[#include "../radio/relay.hpp"]] "src/library/a.cpp includes radio/")
expect_case(1 library/a.cpp [[#include "./../radio/relay.hpp"]] "src/library/a.cpp includes radio/")
expect_case(1 library/deep/b.cpp [[#include "../../radio/relay.hpp"]] "src/library/deep/b.cpp includes radio/")
expect_case(1 library/c.hpp [[#include "app/app.hpp"]] "src/library/c.hpp includes app/")
expect_case(1 lib/d.cpp [[#include <library/records.hpp>]] "src/lib/d.cpp includes library/")
expect_case(2 library/a.cpp "#include \"lib/db.hpp\"\n#include \"radio/relay.hpp\"\n#include \"app/app.hpp\"\n"
            "src/library/a.cpp includes radio/" "src/library/a.cpp includes app/")

# Includes that stay within what the folder builds on.
expect_case(0 app/e.cpp "#include \"radio/relay.hpp\"\n#include <lib/db.hpp>\n")
expect_case(0 library/f.cpp
            "#include \"../lib/db.hpp\"\n#include <vector>\n#include <boost/asio.hpp>\n#include \"records.hpp\"\n")
expect_case(0 library/g.cpp "// #include \"radio/relay.hpp\"\nint x;\n")
# A quoted name found beside the including file is the folder's own.
expect_case(0 library/h.cpp [[#include "radio/parts.hpp"]] ALSO library/radio/parts.hpp)

# The ground naming another folder's namespace.
expect_case(1 lib/g.hpp "namespace radio { class Relay; }\n" "src/lib/g.hpp:1 names the namespace of src/radio/")
expect_case(1 lib/g.hpp "#pragma once\nnamespace orvanta::radio {\n}\n" "src/lib/g.hpp:2 names the namespace of src/radio/")
expect_case(1 lib/g.hpp "struct S {\n  int a;\n  std::shared_ptr<orvanta::library::Song> s;\n};\n"
            "src/lib/g.hpp:3 names the namespace of src/library/")
expect_case(2 lib/g.cpp "library::Song a;\nvoid f() { radio::stop(); }\n"
            "src/lib/g.cpp:1 names the namespace of src/library/" "src/lib/g.cpp:2 names the namespace of src/radio/")
# Comments and literals are not code, and line numbers count the lines they span.
expect_case(1 lib/g.cpp [[/* radio::
   radio:: */
const char* q = R"SQL(
  radio::
)SQL";
library::Song s;
]] "src/lib/g.cpp:6 names the namespace of src/library/")
expect_case(0 lib/g.cpp [=[// radio:: in a comment
const char* t = "a \" radio::x";
char c = '"';
char d = '\'';
const char* u = R"(radio::)";
enum class Aspect { library };
auto a = Aspect::library;
int library_only = 0;
bool radio_on[2];
]=])

# Places the ground is allowed to name for now.
set(waiting "lib/app_state.hpp:radio,lib/app_state.hpp:scanner")
expect_case(0 lib/app_state.hpp "namespace radio { class Relay; }\nradio::Relay* relay;\n"
            "src/lib/app_state.hpp:2 names the namespace of src/radio/ (allowed for now"
            "GROUND_WAITING lists lib/app_state.hpp:scanner, which no longer names it")
expect_case(1 lib/app_state.hpp "library::Song s;\n" "src/lib/app_state.hpp:1 names the namespace of src/library/")
expect_case(1 lib/settings.hpp "radio::Relay* relay;\n" "src/lib/settings.hpp:1 names the namespace of src/radio/")

file(REMOVE_RECURSE ${WORK})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) of the layers check went wrong")
endif()
