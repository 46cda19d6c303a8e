# Starting values, null and empty values, a program's calls while the user
# holds a press, a drag or a caret, and the update thread's waits counted
# through the GUI's wait hook.
toolkit_test(NAME toolkit_held_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/held_test.cpp XVFB)
toolkit_test(NAME toolkit_values_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/values_test.cpp XVFB)
