# A man page renders without a single warning (groff -man -ww -z), and its
# title line names the page, its section and this version of listio.
#   cmake -DGROFF=... -DPAGE=path/name.1 -DNAME=name -DSECTION=1 -DVERSION=x.y.z -P check_man_page.cmake
execute_process(COMMAND ${GROFF} -man -ww -z ${PAGE}
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "" OR NOT output STREQUAL "")
  message(FATAL_ERROR "groff -man -ww -z ${PAGE}: status ${status}\n${warnings}${output}")
endif()

file(STRINGS ${PAGE} title REGEX "^\\.TH ")
string(TOUPPER "${NAME}" upper)
if(NOT title MATCHES "^\\.TH ${upper} ${SECTION} \"[0-9-]+\" \"listio ${VERSION}\" ")
  message(FATAL_ERROR "${PAGE}: the title line should be .TH ${upper} ${SECTION} \"<date>\" \"listio ${VERSION}\" ..., "
                      "it is: ${title}")
endif()
