# Preprocesses a file that includes HEADER with the include folders a target linking LIBRARY gets
# (DIRS, joined by "|"), and fails unless the include is found (EXPECT=found) or not (EXPECT=refused).
# Run by tests/CMakeLists.txt: a wrong-way include must not compile.
string(REPLACE "|" ";" dirs "${DIRS}")
set(flags)
foreach(dir IN LISTS dirs)
  list(APPEND flags -I${dir})
endforeach()
string(MAKE_C_IDENTIFIER "${LIBRARY}_${HEADER}" name)
set(source ${WORK}/${name}.cpp)
file(WRITE ${source} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${CXX} -std=c++20 ${flags} -E -o /dev/null ${source}
                RESULT_VARIABLE status ERROR_VARIABLE errors)
if(EXPECT STREQUAL "found" AND NOT status EQUAL 0)
  message(FATAL_ERROR "${LIBRARY} does not see \"${HEADER}\":\n${errors}")
elseif(EXPECT STREQUAL "refused")
  if(status EQUAL 0)
    message(FATAL_ERROR "${LIBRARY} sees \"${HEADER}\", which it does not link")
  elseif(NOT errors MATCHES "${HEADER}")
    message(FATAL_ERROR "\"${HEADER}\" failed for another reason:\n${errors}")
  endif()
endif()
