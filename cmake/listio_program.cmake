# The programs never read errno: a square root is then the processor's
# instruction alone, and the math library is not loaded for it. The
# library's copy for link-time optimisation is compiled so too, since GCC
# does not inline a function into one compiled with other options.
set(listio_program_compile_options "")
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT MSVC)
  set(listio_program_compile_options -fno-math-errno)
endif()

# listio_add_program(name): the console program `name` from main.cpp in the
# current directory, linked with the library and the programs' shared code.
# Installed in the component listio_programs, like its man page (man/).
function(listio_add_program name)
  add_executable(${name} main.cpp)
  target_link_libraries(${name} PRIVATE program_common)
  if(TARGET listio_for_programs)
    set_target_properties(${name} PROPERTIES INTERPROCEDURAL_OPTIMIZATION ON)
  endif()
  target_compile_options(${name} PRIVATE ${listio_program_compile_options})
  if(LISTIO_STATIC_RUNTIME)
    # The C++ runtime inside the program: a faster start and less memory,
    # and nothing to install beside it.
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  get_target_property(library_type listio TYPE)
  if(library_type STREQUAL "SHARED_LIBRARY" AND NOT WIN32)
    # An installed program finds the library from its own place, so the
    # installed tree can be moved as a whole.
    file(RELATIVE_PATH to_library ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    if(APPLE)
      set_target_properties(${name} PROPERTIES INSTALL_RPATH "@loader_path/${to_library}")
    else()
      set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/${to_library}")
    endif()
  endif()
  if(LISTIO_INSTALL)
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT listio_programs)
  endif()
endfunction()
