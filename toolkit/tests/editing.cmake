# Editing over every key at the edges of the text, focus in a form, and the
# click button's guards.
toolkit_test(NAME toolkit_editing_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/editing_test.cpp XVFB)
toolkit_test(NAME toolkit_focus_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/focus_test.cpp XVFB)
toolkit_test(NAME toolkit_click_guard_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/click_guard_test.cpp)
