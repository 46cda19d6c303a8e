# Shared build rules for the collection.

# bc_assets(SET <name> DIR <folder under the collection root>)
# Runs the asset tool for one asset set into that folder at build time.
# Defines the target <name>_assets.
function(bc_assets)
  cmake_parse_arguments(A "" "SET;DIR" "" ${ARGN})
  set(out "${BC_COLLECTION}/${A_DIR}")
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${A_SET}_assets.stamp")
  add_custom_command(
    OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${out}"
    COMMAND bc_assetgen "${A_SET}" "${out}"
    COMMAND "${CMAKE_COMMAND}" -E touch "${stamp}"
    DEPENDS bc_assetgen
    COMMENT "Drawing and synthesising ${A_SET} assets"
    VERBATIM)
  add_custom_target(${A_SET}_assets ALL DEPENDS "${stamp}")
endfunction()

# bc_game(TARGET <cmake target> NAME <Game> SOURCES ... [ASSETS <set>] [KEEP <name>...])
# Builds "Resources/Games/<Game>/<Game>.exe" in the collection with its
# generated pictures and sounds beside it, and installs both. KEEP names
# files or folders of the game's folder that the install leaves out (the
# player's own files; the game installs them itself).
function(bc_game)
  cmake_parse_arguments(G "" "TARGET;NAME;ASSETS" "SOURCES;KEEP" ${ARGN})
  set(dir "Resources/Games/${G_NAME}")
  add_executable(${G_TARGET} ${G_SOURCES})
  target_link_libraries(${G_TARGET} PRIVATE PkgConfig::ALLEGRO Threads::Threads)
  set_target_properties(${G_TARGET} PROPERTIES
    OUTPUT_NAME "${G_NAME}.exe"
    RUNTIME_OUTPUT_DIRECTORY "${BC_COLLECTION}/${dir}")
  if(G_ASSETS)
    bc_assets(SET ${G_ASSETS} DIR "${dir}")
    add_dependencies(${G_TARGET} ${G_ASSETS}_assets)
  endif()
  install(TARGETS ${G_TARGET} RUNTIME DESTINATION "${dir}")
  set(keep "")
  foreach(k ${G_KEEP})
    list(APPEND keep PATTERN "${k}" EXCLUDE)
  endforeach()
  install(DIRECTORY "${BC_COLLECTION}/${dir}/" DESTINATION "${dir}"
          USE_SOURCE_PERMISSIONS PATTERN "*.exe" EXCLUDE ${keep})
endfunction()

# bc_gtest(NAME <test> SOURCES ... [LIBS ...] [LABELS ...] [XVFB])
# A GoogleTest binary registered as one CTest test. XVFB runs it on a
# private X server (tests/harness/xvfb-run-private).
function(bc_gtest)
  cmake_parse_arguments(T "XVFB" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main Threads::Threads ${T_LIBS})
  target_include_directories(${T_NAME} PRIVATE "${PROJECT_SOURCE_DIR}/tests/harness")
  if(T_XVFB)
    add_test(NAME ${T_NAME}
             COMMAND "${PROJECT_SOURCE_DIR}/tests/harness/xvfb-run-private" $<TARGET_FILE:${T_NAME}>)
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    ENVIRONMENT "BC_SHOTS=${BC_SHOTS};BC_COLLECTION=${BC_COLLECTION};ALSOFT_DRIVERS=null;${BC_SANITIZER_ENV}")
endfunction()

# bc_e2e(NAME <test> SCRIPT <file.py> [ARGS ...] [LABELS ...] [TIMEOUT s])
# An end-to-end test driven by tests/e2e/bcdriver.py on its own Xvfb.
function(bc_e2e)
  cmake_parse_arguments(E "" "NAME;SCRIPT;TIMEOUT" "ARGS;LABELS" ${ARGN})
  if(NOT E_TIMEOUT)
    set(E_TIMEOUT 300)
  endif()
  add_test(NAME ${E_NAME} COMMAND ${Python3_EXECUTABLE} "${E_SCRIPT}" ${E_ARGS})
  set_tests_properties(${E_NAME} PROPERTIES TIMEOUT ${E_TIMEOUT}
    LABELS "e2e;${E_LABELS}"
    ENVIRONMENT "PYTHONPATH=${PROJECT_SOURCE_DIR}/tests/e2e;BC_SHOTS=${BC_SHOTS};BC_COLLECTION=${BC_COLLECTION};BC_BUILD=${CMAKE_BINARY_DIR};${BC_SANITIZER_ENV}")
endfunction()
