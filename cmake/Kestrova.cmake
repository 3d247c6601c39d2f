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

# kestrova_tests(<label> LIBS <targets>...)
# One test executable per test folder; every case is discovered and runs in its
# own process, since the kit keeps process-wide state.
function(kestrova_tests label)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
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
  gtest_discover_tests(${exe}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS ${label}
    DISCOVERY_TIMEOUT 60)
endfunction()
