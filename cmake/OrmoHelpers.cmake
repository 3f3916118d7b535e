# Warnings for the project's own targets.
function(ormo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A library built once as objects and linked twice: a shared library for hosts (hidden
# symbols, exported API only) and a static archive for the tests, which reach internals.
#   ormo_dual_library(<name> SOURCES ... )
# creates <name>_objects, <name> (shared) and <name>_static.
function(ormo_dual_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    # A subsystem folder may still be empty: keep the target linkable.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "")
    set(ARG_SOURCES ${stub})
  endif()
  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  ormo_warnings(${name}_objects)
  add_library(${name} SHARED $<TARGET_OBJECTS:${name}_objects>)
  add_library(${name}_static STATIC $<TARGET_OBJECTS:${name}_objects>)
  set_target_properties(${name} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()
