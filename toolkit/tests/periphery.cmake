# Tests of the labels, draggable buttons, check boxes and text inputs.
toolkit_test(NAME periphery_textlogic_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/periphery_textlogic_test.cpp)
toolkit_test(NAME periphery_label_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/periphery_label_test.cpp)
toolkit_test(NAME periphery_form_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/periphery_form_test.cpp XVFB)
