# Compiles one case of cases.cpp and checks the outcome:
#   cmake -DCOMPILER=... -DARGUMENTS=a|b|... -DSOURCE=cases.cpp -DCASE=name
#         [-DEXPECT=text -DEXPECT_ALSO=text] -P expect_compile_error.cmake
# Without EXPECT the case must compile. With it, the compiler must stop
# with exactly one error, whose text holds EXPECT (and EXPECT_ALSO), and say
# nothing of ambiguous overloads.
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
execute_process(COMMAND ${COMPILER} ${arguments} -DLISTIO_CASE_${CASE} ${SOURCE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)

if(NOT DEFINED EXPECT OR EXPECT STREQUAL "")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "case ${CASE} should compile; the compiler said:\n${output}")
  endif()
  return()
endif()

if(status EQUAL 0)
  message(FATAL_ERROR "case ${CASE} compiled, but should stop with: ${EXPECT}\n${output}")
endif()
foreach(text IN ITEMS "${EXPECT}" "${EXPECT_ALSO}")
  string(FIND "${output}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "case ${CASE}: the diagnostic lacks \"${text}\"; the compiler said:\n${output}")
  endif()
endforeach()
string(REGEX MATCHALL "(error:|error C[0-9]+:)" errors "${output}")
list(LENGTH errors count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "case ${CASE}: ${count} errors where one should do; the compiler said:\n${output}")
endif()
if(output MATCHES "ambiguous")
  message(FATAL_ERROR "case ${CASE}: the diagnostic speaks of ambiguous overloads:\n${output}")
endif()
