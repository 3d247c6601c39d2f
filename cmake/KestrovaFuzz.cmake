# Fuzz targets. Each is one file tests/fuzz/<Name>Fuzz.cpp that defines LLVMFuzzerTestOneInput,
# with its inputs under tests/data/fuzz/<Name>/ (seeds, and crashers saved as regression inputs).
#
# kestrova_fuzz_target(<Name> LIBS <targets>... [INPUTS <folders>...] [RUNS <n>]
#                      [SEEDS_FROM <source> LIBS_OF_SEEDS <targets>...])
# INPUTS adds folders of inputs; SEEDS_FROM names a program (tests/fuzz/<source>.cpp, normal
# build only) that writes generated seeds into the folder given as its argument.
# In the normal build the target is linked with ReplayMain.cpp: ctest "fuzz:<Name>" (label fuzz)
# runs it once on every input file. Where clang's libFuzzer is present, the normal build also
# makes the targets in a clang build below it (libfuzzer/) and ctest "fuzz:<Name>:libfuzzer"
# runs libFuzzer from the same inputs for a fixed number of executions
# (RUNS, else KESTROVA_FUZZ_RUNS; the environment variable of that name overrides both when
# ctest runs).

set(KESTROVA_FUZZ_RUNS 5000 CACHE STRING "Executions of each libFuzzer run under ctest")

if(NOT KESTROVA_LIBFUZZER)
  # The libFuzzer build belongs to the sanitizer test build; a benchmark build does without.
  option(KESTROVA_FUZZ_WITH_LIBFUZZER "Also build the fuzz targets with clang's libFuzzer"
         ${KESTROVA_SANITIZE})
  set(libfuzzer_ready OFF)
  if(KESTROVA_FUZZ_WITH_LIBFUZZER)
    find_program(KESTROVA_CLANG NAMES clang-14 clang)
    find_program(KESTROVA_CLANGXX NAMES clang++-14 clang++)
    if(KESTROVA_CLANG AND KESTROVA_CLANGXX)
      execute_process(COMMAND ${KESTROVA_CLANGXX} --print-runtime-dir
                      OUTPUT_VARIABLE runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(EXISTS "${runtime_dir}/libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a")
        set(libfuzzer_ready ON)
      endif()
    endif()
    if(NOT libfuzzer_ready)
      message(STATUS "No clang with libFuzzer: the fuzz targets only replay their inputs")
    endif()
  endif()

  if(libfuzzer_ready)
    include(ExternalProject)
    set(KESTROVA_LIBFUZZER_DIR ${CMAKE_BINARY_DIR}/libfuzzer)
    # The same sources, built with clang, optimised for speed (every input a fuzzer tries pays
    # the fixed cost of an import), checks kept.
    ExternalProject_Add(kestrova_libfuzzer
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${KESTROVA_LIBFUZZER_DIR}
      CMAKE_ARGS -DCMAKE_C_COMPILER=${KESTROVA_CLANG}
                 -DCMAKE_CXX_COMPILER=${KESTROVA_CLANGXX}
                 -DCMAKE_BUILD_TYPE=Debug
                 -DKESTROVA_SANITIZE=ON
                 -DKESTROVA_LIBFUZZER=ON
                 -DKESTROVA_TESTS=OFF
                 -DKESTROVA_BENCHMARKS=OFF
      CMAKE_CACHE_ARGS "-DCMAKE_C_FLAGS_DEBUG:STRING=-g -O2" "-DCMAKE_CXX_FLAGS_DEBUG:STRING=-g -O2"
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${KESTROVA_LIBFUZZER_DIR} --target kestrova_fuzzers
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON)
  endif()
else()
  add_custom_target(kestrova_fuzzers)
endif()

function(kestrova_fuzz_target name)
  cmake_parse_arguments(ARG "" "SEEDS_FROM;RUNS" "LIBS;INPUTS;LIBS_OF_SEEDS" ${ARGN})
  set(source ${CMAKE_CURRENT_SOURCE_DIR}/${name}Fuzz.cpp)
  set(exe fuzz_${name})
  if(KESTROVA_LIBFUZZER)
    add_executable(${exe} ${source})
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${exe} ${source} ${CMAKE_CURRENT_SOURCE_DIR}/ReplayMain.cpp)
  endif()
  target_link_libraries(${exe} PRIVATE ${ARG_LIBS})
  # As for the tests: a kit layer above the foundation needs the class table.
  set(kit_layers ${ARG_LIBS})
  list(FILTER kit_layers INCLUDE REGEX "^kit_")
  list(REMOVE_ITEM kit_layers kit_foundation)
  if(kit_layers AND TARGET kit_classes)
    target_link_libraries(${exe} PRIVATE kit_classes)
  endif()
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(KESTROVA_LIBFUZZER)
    add_dependencies(kestrova_fuzzers ${exe})
    return()
  endif()

  set(inputs ${PROJECT_SOURCE_DIR}/tests/data/fuzz/${name} ${ARG_INPUTS})
  if(ARG_SEEDS_FROM)
    set(generator fuzz_${name}_seeds)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/${name}/generated)
    add_executable(${generator} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_SEEDS_FROM}.cpp)
    target_link_libraries(${generator} PRIVATE ${ARG_LIBS_OF_SEEDS})
    add_custom_command(OUTPUT ${generated}.stamp
      COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}
      COMMAND ${generator} ${generated}
      COMMAND ${CMAKE_COMMAND} -E touch ${generated}.stamp
      DEPENDS ${generator}
      VERBATIM)
    add_custom_target(${generator}_run ALL DEPENDS ${generated}.stamp)
    list(APPEND inputs ${generated})
  endif()
  add_test(NAME fuzz:${name} COMMAND ${exe} ${inputs})
  set_tests_properties(fuzz:${name} PROPERTIES LABELS fuzz)
  if(TARGET kestrova_libfuzzer)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set(runs ${KESTROVA_FUZZ_RUNS})
    if(ARG_RUNS)
      set(runs ${ARG_RUNS})
    endif()
    add_test(NAME fuzz:${name}:libfuzzer
      COMMAND ${CMAKE_COMMAND} -D FUZZER=${KESTROVA_LIBFUZZER_DIR}/tests/fuzz/${exe}
              -D WORK=${work} -D RUNS=${runs} "-D INPUTS=${inputs}"
              -P ${PROJECT_SOURCE_DIR}/cmake/KestrovaRunFuzzer.cmake)
    set_tests_properties(fuzz:${name}:libfuzzer PROPERTIES LABELS fuzz)
  endif()
endfunction()
