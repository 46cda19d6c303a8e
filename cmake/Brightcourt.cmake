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
# private X server (tests/harness/xvfb-run-private). Property tests link
# rapidcheck and rapidcheck_gtest; their seed is fixed, so every run plays the
# same scripts. RC_PARAMS given from outside goes after the fixed seed and so
# wins: the replay line that a failure prints works through ctest too.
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
    ENVIRONMENT "BC_SHOTS=${BC_SHOTS};BC_COLLECTION=${BC_COLLECTION};ALSOFT_DRIVERS=null;${BC_SANITIZER_ENV}"
    ENVIRONMENT_MODIFICATION "RC_PARAMS=string_prepend:seed=20261215 ")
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

# bc_scene_test(NAME <test> GAME <label> REFS <folder> SOURCES ... [LIBS ...]
#               [ASSETS <set>...] [DEVICES])
# A scene test binary (tests/harness/scene.h): the game runs headless from its
# own start-up with the collection's pictures and sounds, compared with the
# references in REFS. Every sound call is logged by the harness; DEVICES also
# takes (and logs) the program's device opening and its message box, and
# takes rest, readkey, timers and time().
function(bc_scene_test)
  cmake_parse_arguments(S "DEVICES" "NAME;GAME;REFS" "SOURCES;LIBS;ASSETS" ${ARGN})
  set(h "${PROJECT_SOURCE_DIR}/tests/harness")
  set(srcs ${S_SOURCES} "${h}/scene.cpp" "${h}/scene_sound.cpp")
  set(wrap load_sample destroy_sample play_sample stop_sample adjust_sample)
  if(S_DEVICES)
    list(APPEND srcs "${h}/scene_devices.cpp")
    list(APPEND wrap _install_allegro_version_check set_color_depth set_gfx_mode allegro_exit
         install_keyboard remove_keyboard install_mouse remove_mouse show_mouse scare_mouse unscare_mouse
         install_timer remove_timer install_sound remove_sound poll_keyboard poll_mouse
         clear_keybuf rest readkey keypressed install_int_ex install_int remove_int time allegro_message)
  endif()
  bc_gtest(NAME ${S_NAME} SOURCES ${srcs} LIBS bc_allegro_headless PNG::PNG ${S_LIBS}
           LABELS "${S_GAME};scene" TIMEOUT 120)
  foreach(w ${wrap})
    target_link_options(${S_NAME} PRIVATE "LINKER:--wrap=${w}")
  endforeach()
  target_compile_definitions(${S_NAME} PRIVATE
    BC_SCENE_REFS="${S_REFS}"
    BC_SCENE_OUT="${CMAKE_BINARY_DIR}/scenes/${S_NAME}"
    BC_SCENE_COLLECTION="${BC_COLLECTION}")
  foreach(a ${S_ASSETS})
    add_dependencies(${S_NAME} ${a}_assets)
  endforeach()
endfunction()
