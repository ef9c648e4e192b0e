# The compiler options of listio's own targets: warnings (as errors with
# LISTIO_WARNINGS_AS_ERRORS) and, with LISTIO_SANITIZE, AddressSanitizer and
# UndefinedBehaviorSanitizer. They are target options, set on each target
# of the project, never directory or global ones, so a project that adds
# listio as a subdirectory keeps its own flags.

if(MSVC)
  set(LISTIO_WARNING_OPTIONS /W4)
  set(LISTIO_STRICT_WARNING_OPTIONS "")
  set(LISTIO_ERROR_OPTION /WX)
else()
  set(LISTIO_WARNING_OPTIONS -Wall -Wextra -Wpedantic)
  # The library and the programs are also held to these.
  set(LISTIO_STRICT_WARNING_OPTIONS -Wshadow -Wconversion -Wsign-conversion)
  set(LISTIO_ERROR_OPTION -Werror)
endif()

set(listio_compile_options ${LISTIO_WARNING_OPTIONS})
set(listio_link_options "")
if(LISTIO_WARNINGS_AS_ERRORS)
  list(APPEND listio_compile_options ${LISTIO_ERROR_OPTION})
endif()
if(LISTIO_SANITIZE)
  if(MSVC)
    message(FATAL_ERROR "LISTIO_SANITIZE needs GCC or clang")
  endif()
  list(APPEND listio_compile_options -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  list(APPEND listio_link_options -fsanitize=address,undefined -fno-sanitize-recover=all)
  # GCC 12's flow analysis of the instrumented code finds uninitialized
  # reads in libstdc++'s <regex> that are not there (GCC bug 105562); the
  # uninstrumented Release build keeps the warning for the whole tree.
  # The check of a virtual call's object type first tests that the object
  # can be read by writing it to a pipe: in a test that leaves no file
  # descriptor free (F6417) GoogleTest's own calls at exit then get a false
  # "invalid vptr". GCC's build leaves that check to clang's, whose
  # instrumentation does not meet it there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND listio_compile_options -Wno-maybe-uninitialized -fno-sanitize=vptr)
  endif()
endif()

# Gives the options to every compiled target defined in `directory` and in
# the directories below it.
function(listio_apply_project_options directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_compile_options(${target} PRIVATE ${listio_compile_options})
      get_target_property(source_dir ${target} SOURCE_DIR)
      if(source_dir MATCHES "/(listio|common|pointscan|pritisak|primefile|primeask)$")
        target_compile_options(${target} PRIVATE ${LISTIO_STRICT_WARNING_OPTIONS})
      endif()
    endif()
    if(type MATCHES "^(SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)$" AND listio_link_options)
      target_link_options(${target} PRIVATE ${listio_link_options})
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    listio_apply_project_options(${subdirectory})
  endforeach()
endfunction()
