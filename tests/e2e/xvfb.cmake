# The demo programs and the whole system on a real X server (Xvfb), each checked on a screenshot through the
# server.

# A demo program on a real X server: Xvfb, a screenshot through the server and the expected pixels and ink.
# Skipped where Xvfb cannot start.
function(galdric_xvfb_test name lib)
    add_executable(xvfb_${name}_demo xvfb_${name}_demo.cpp)
    target_link_libraries(xvfb_${name}_demo PRIVATE ${lib})
    target_compile_options(xvfb_${name}_demo PRIVATE ${GALDRIC_WARNINGS})
    add_test(NAME e2e_xvfb_${name}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_${name}_test.sh $<TARGET_FILE:xvfb_${name}_demo>
                     ${CMAKE_CURRENT_BINARY_DIR}/xvfb_${name})
    set_tests_properties(e2e_xvfb_${name} PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)
endfunction()

# A demo program of display controls from the module on the sample disc, on a real X server.
function(galdric_xvfb_control_test name)
    add_executable(xvfb_${name}_demo xvfb_${name}_demo.cpp)
    target_link_libraries(xvfb_${name}_demo PRIVATE morvane_test_host platform)
    target_compile_options(xvfb_${name}_demo PRIVATE ${GALDRIC_WARNINGS})
    add_dependencies(xvfb_${name}_demo Morvane_R sample_disc)
    add_test(NAME e2e_xvfb_${name}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_${name}_test.sh $<TARGET_FILE:xvfb_${name}_demo>
                     ${CMAKE_BINARY_DIR}/disc ${CMAKE_CURRENT_BINARY_DIR}/xvfb_${name})
    set_tests_properties(e2e_xvfb_${name} PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)
endfunction()

# A window with children drawn by WM_PAINT.
galdric_xvfb_test(window platform)
# A toolbar, a tree view and a list view.
galdric_xvfb_test(lists platform)
# The viewer's annotation settings dialog, in Spanish.
galdric_xvfb_test(settings shell)

# The multi-frame player dialog playing the sample disc's XA run.
galdric_xvfb_test(player control)
target_include_directories(xvfb_player_demo PRIVATE ${PROJECT_SOURCE_DIR})
galdric_path_definitions(xvfb_player_demo GALDRIC_DISC_DIR ${CMAKE_BINARY_DIR}/disc
                                          GALDRIC_RESOURCES_DIR ${CMAKE_BINARY_DIR}/resources)
add_dependencies(xvfb_player_demo sample_disc dicom_dic)

# The viewer shell's image toolbar and progress window, two top-level windows of one run, on a real X server.
if(TARGET toolbar_pictures)
    add_executable(xvfb_shell_demo xvfb_shell_demo.cpp ${PROJECT_SOURCE_DIR}/tests/shell/shell_test_resources.cpp)
    target_include_directories(xvfb_shell_demo PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(xvfb_shell_demo PRIVATE shell platform)
    target_compile_options(xvfb_shell_demo PRIVATE ${GALDRIC_WARNINGS})
    galdric_embed_pictures(xvfb_shell_demo OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/xvfb_shell_pictures.cpp
        PICTURES ${GALDRIC_TOOLBAR_PICTURE_LIST})
    add_dependencies(xvfb_shell_demo toolbar_pictures)
    add_test(NAME e2e_xvfb_shell
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_shell_test.sh $<TARGET_FILE:xvfb_shell_demo>
                     ${CMAKE_CURRENT_BINARY_DIR}/xvfb_shell)
    set_tests_properties(e2e_xvfb_shell PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

# Four display controls from the module, showing the sample disc's images on a real X server.
galdric_xvfb_control_test(morvane)

# A display control driven by xdotool on a real X server: a right drag changes the window, a drawn distance
# shows its label.
galdric_xvfb_control_test(input)

# VIEWER.EXE started from the sample disc on a real X server.
add_test(NAME e2e_xvfb_viewer
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_viewer_test.sh ${CMAKE_BINARY_DIR}/disc
                 ${CMAKE_CURRENT_BINARY_DIR}/xvfb_viewer)
set_tests_properties(e2e_xvfb_viewer PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)
# The main frame's viewer layout on the sample disc, on a real X server.
add_executable(xvfb_frame_demo xvfb_frame_demo.cpp ${PROJECT_SOURCE_DIR}/tests/frame/FakeGridPane.cpp
                               ${PROJECT_SOURCE_DIR}/tests/view/view_test_resources.cpp)
target_include_directories(xvfb_frame_demo PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(xvfb_frame_demo PRIVATE frame platform)
target_compile_options(xvfb_frame_demo PRIVATE ${GALDRIC_WARNINGS})
add_dependencies(xvfb_frame_demo sample_disc)
add_test(NAME e2e_xvfb_frame
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_frame_test.sh $<TARGET_FILE:xvfb_frame_demo>
                 ${CMAKE_BINARY_DIR}/disc ${CMAKE_CURRENT_BINARY_DIR}/xvfb_frame)
set_tests_properties(e2e_xvfb_frame PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)

# The viewer's application on the sample disc on a real X server: a double-click through the server opens the
# CT series, checked on a screenshot through the server.
add_executable(xvfb_viewer_open_demo xvfb_viewer_open_demo.cpp)
galdric_viewer_program(xvfb_viewer_open_demo)
target_link_libraries(xvfb_viewer_open_demo PRIVATE ui_test_support)
add_dependencies(xvfb_viewer_open_demo sample_disc disc_program)
add_test(NAME e2e_xvfb_viewer_open
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_viewer_demo_test.sh $<TARGET_FILE:xvfb_viewer_open_demo>
                 ${CMAKE_BINARY_DIR}/disc ${CMAKE_CURRENT_BINARY_DIR}/xvfb_viewer_open open)
set_tests_properties(e2e_xvfb_viewer_open PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)

# The same viewer with a person's right click on the CT's viewport through the server: its context menu on
# screen, the screenshot kept as build/context_menu.png.
add_test(NAME e2e_xvfb_context_menu
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_viewer_demo_test.sh $<TARGET_FILE:xvfb_viewer_open_demo>
                 ${CMAKE_BINARY_DIR}/disc ${CMAKE_CURRENT_BINARY_DIR}/xvfb_context_menu menu
                 ${CMAKE_BINARY_DIR}/context_menu.png)
set_tests_properties(e2e_xvfb_context_menu PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)
# The same viewer with the loupe opened from the zoom bar, dragged onto the CT and zoomed by a person through the
# server; the screenshot kept as build/loupe_ct.png.
add_test(NAME e2e_xvfb_loupe
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_viewer_demo_test.sh $<TARGET_FILE:xvfb_viewer_open_demo>
                 ${CMAKE_BINARY_DIR}/disc ${CMAKE_CURRENT_BINARY_DIR}/xvfb_loupe loupe ${CMAKE_BINARY_DIR}/loupe_ct.png)
set_tests_properties(e2e_xvfb_loupe PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)
# The same viewer in English and in Spanish: a local zoom chosen from the CT viewport's menu, marked, its window
# dragged and its slider clicked by a person through the server; the screenshots kept as
# build/local_zoom_ct.png and build/local_zoom_ct_es.png.
foreach(_language ENG ESP)
    set(_suffix "")
    if(_language STREQUAL "ESP")
        set(_suffix "_es")
    endif()
    add_test(NAME e2e_xvfb_local_zoom${_suffix}
             COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_viewer_demo_test.sh $<TARGET_FILE:xvfb_viewer_open_demo>
                     ${CMAKE_BINARY_DIR}/disc ${CMAKE_CURRENT_BINARY_DIR}/xvfb_local_zoom${_suffix} localzoom
                     ${CMAKE_BINARY_DIR}/local_zoom_ct${_suffix}.png ${_language})
    set_tests_properties(e2e_xvfb_local_zoom${_suffix} PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 150)
endforeach()
# The same viewer with the header dialog opened from the CT viewport's menu by a person's clicks: Escape typed
# with the pointer over the viewer beside it closes it, with no window manager to give it the keyboard.
add_test(NAME e2e_xvfb_header_escape
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_viewer_demo_test.sh $<TARGET_FILE:xvfb_viewer_open_demo>
                 ${CMAKE_BINARY_DIR}/disc ${CMAKE_CURRENT_BINARY_DIR}/xvfb_header_escape header)
set_tests_properties(e2e_xvfb_header_escape PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)
# The same application showing the large CT's coronal localizer as it is, with no line drawn over it.
add_test(NAME e2e_xvfb_viewer_localizer
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_viewer_demo_test.sh $<TARGET_FILE:xvfb_viewer_open_demo>
                 ${CMAKE_BINARY_DIR}/disc ${CMAKE_CURRENT_BINARY_DIR}/xvfb_viewer_localizer localizer)
set_tests_properties(e2e_xvfb_viewer_localizer PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)

# The same application in its 20-viewport grid on the large CT, reached by clicks through the X server.
add_test(NAME e2e_xvfb_viewer_grid
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_viewer_demo_test.sh $<TARGET_FILE:xvfb_viewer_open_demo>
                 ${CMAKE_BINARY_DIR}/disc ${CMAKE_CURRENT_BINARY_DIR}/xvfb_viewer_grid grid)
set_tests_properties(e2e_xvfb_viewer_grid PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 180)

# The system from the disc's root on a real X server: the sample disc's Start opens the viewer, whose first
# series a double-click through the server opens; the screenshot is kept as build/start_viewer.png.
add_test(NAME e2e_xvfb_start
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/xvfb_start_test.sh ${CMAKE_BINARY_DIR}/disc
                 ${CMAKE_CURRENT_BINARY_DIR}/xvfb_start ${CMAKE_BINARY_DIR}/start_viewer.png)
set_tests_properties(e2e_xvfb_start PROPERTIES LABELS "e2e;gui" SKIP_RETURN_CODE 77 TIMEOUT 120)

# The stenosis analysis on the sample disc's run, clicked by xdotool on a real X server: the results dialog
# and the outline (screenshot in xvfb_cardiac/results.png).
galdric_xvfb_control_test(cardiac)
