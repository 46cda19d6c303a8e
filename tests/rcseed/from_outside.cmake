# Runs rc_seed_probe through ctest with RC_PARAMS unset, with a seed and with
# a script count given from outside: the suite's seed holds only where the
# outside names none.
function(probe params seed runs)
  if(params STREQUAL "")
    set(env --unset=RC_PARAMS)
  else()
    set(env "RC_PARAMS=${params}")
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env ${env} "BC_RC_EXPECT_SEED=${seed}" "BC_RC_EXPECT_RUNS=${runs}"
            "${CTEST}" --test-dir "${DIR}" -R "^rc_seed_probe$" --output-on-failure -V
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "RC_PARAMS=\"${params}\": expected seed ${seed} and ${runs} scripts\n${out}")
  endif()
  message(STATUS "RC_PARAMS=\"${params}\": seed ${seed}, ${runs} scripts")
endfunction()

probe("" 20261215 3)
probe("seed=42" 42 3)
probe("max_success=7" 20261215 7)
probe("seed=9 max_success=2" 9 2)
