# Helpers shared by every folder of the project.

# kestrova_library(<target> [DEPS <targets>...] [PACKAGES <link items>...])
# One static library per folder, made of every .cpp in it; headers are included
# as "<folder>/<File>.h" from the repository root.
function(kestrova_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;PACKAGES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_PACKAGES})
endfunction()

# kestrova_tests(<label> LIBS <targets>... [LABELS <extra labels>...]
#                 [TIMEOUTS <suite>=<seconds>...])
# One test executable per test folder, made of every .cpp in it. Each GoogleTest suite of it is
# one ctest entry, "<label>:<suite>", labelled <label> and the extra labels (such as fuzz); the
# tests of a suite run in one process, one after the other, so a test leaves process-wide state
# (time mode, registries, hooks, locale, working folder) as it found it. The suites are listed
# after every build of the executable. A suite given a timeout fails when it runs longer: one
# that guards against endless loops then fails instead of holding up the whole run.
function(kestrova_tests label)
  cmake_parse_arguments(ARG "" "" "LIBS;LABELS;TIMEOUTS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(exe tests_${label})
  add_executable(${exe} ${sources})
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  # A test of a kit layer above the foundation needs the class table, which lives above
  # every kit layer.
  list(FILTER ARG_LIBS INCLUDE REGEX "^kit_")
  list(REMOVE_ITEM ARG_LIBS kit_foundation)
  if(ARG_LIBS AND TARGET kit_classes)
    target_link_libraries(${exe} PRIVATE kit_classes)
  endif()
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${exe} PRIVATE
    KESTROVA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    KESTROVA_FIXTURES="${PROJECT_SOURCE_DIR}/../shared/fixtures/fbx")

  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  set(labels ${label} ${ARG_LABELS})
  string(REPLACE ";" "," labels "${labels}")
  string(REPLACE ";" "," timeouts "${ARG_TIMEOUTS}")
  add_custom_command(TARGET ${exe} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D EXECUTABLE=$<TARGET_FILE:${exe}> -D OUTPUT=${suites}
            -D NAME_PREFIX=${label} -D LABELS=${labels} -D TIMEOUTS=${timeouts}
            -D WORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}
            -P ${PROJECT_SOURCE_DIR}/cmake/KestrovaTestSuites.cmake
    BYPRODUCTS ${suites}
    VERBATIM)
  # ctest reads the suites once they are listed; until the first build it shows the gap.
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS \"${suites}\")\n"
    "  include(\"${suites}\")\n"
    "else()\n"
    "  add_test(${label}_NOT_BUILT ${exe}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()
