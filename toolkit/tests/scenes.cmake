# Widget scenes: forms of the toolkit's widgets driven by scripted pointer and
# key events, each look compared with a reference picture in scenes/.
# scripts/update-scenes writes the references anew (label "scene").
toolkit_test(NAME toolkit_widget_scenes SOURCES ${CMAKE_CURRENT_LIST_DIR}/widget_scenes_test.cpp XVFB)
set_property(TEST toolkit_widget_scenes APPEND PROPERTY LABELS scene)
target_compile_definitions(toolkit_widget_scenes PRIVATE
  BC_SCENE_REFS="${CMAKE_CURRENT_LIST_DIR}/scenes"
  BC_SCENE_OUT="${CMAKE_BINARY_DIR}/scenes/toolkit_widget_scenes")
