# Runs one libFuzzer target from its inputs for a fixed number of executions:
#   cmake -D FUZZER=<exe> -D WORK=<folder> -D RUNS=<n> -D INPUTS=<folder;...> -P KestrovaRunFuzzer.cmake
# The environment variable KESTROVA_FUZZ_RUNS overrides RUNS. New inputs go to a fresh folder
# under WORK, never into the input folders; a crasher is written to WORK/artifacts/, from where it
# belongs in the target's input folder once its fault is mended.
if(DEFINED ENV{KESTROVA_FUZZ_RUNS})
  set(RUNS $ENV{KESTROVA_FUZZ_RUNS})
endif()
file(REMOVE_RECURSE ${WORK}/corpus)
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
set(present)
foreach(folder IN LISTS INPUTS)
  if(EXISTS ${folder})
    list(APPEND present ${folder})
  endif()
endforeach()
execute_process(
  COMMAND ${FUZZER} -runs=${RUNS} -seed=1 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix=${WORK}/artifacts/ ${WORK}/corpus ${present}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the input is in ${WORK}/artifacts/")
endif()
