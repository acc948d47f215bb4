# The main window's small parts, each on its own real widgets on the
# offscreen platform; the status panel also at a 144-dpi font.
foreach(part statuspanel celltips)
    qt_add_executable(widgets_${part}_test widgets_${part}.cpp dialogs_layout.h)
    target_link_libraries(widgets_${part}_test PRIVATE morvanta_app Qt6::Test morvanta_build_options speaks_user_language)
    add_test(NAME widgets_${part} COMMAND widgets_${part}_test)
    set_tests_properties(widgets_${part} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
add_test(NAME widgets_statuspanel.144dpi COMMAND widgets_statuspanel_test)
set_tests_properties(widgets_statuspanel.144dpi PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_FONT_DPI=144")
