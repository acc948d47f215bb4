# The main window, driven through its real widgets on the offscreen platform.
# The C locale gives the program its fallback date form, yyyy-MM-dd with a
# 24-hour time, which the tests' date texts are written in.

add_library(window_support STATIC window_support.h window_support.cpp)
target_include_directories(window_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(window_support PUBLIC modal_watcher morvanta_app Qt6::Test PRIVATE morvanta_build_options)

foreach(area startup orders text)
    qt_add_executable(window_${area}_test window_${area}.cpp)
    target_link_libraries(window_${area}_test PRIVATE window_support morvanta_app Qt6::Test morvanta_build_options)
    add_test(NAME window_${area} COMMAND window_${area}_test)
    set_tests_properties(window_${area} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=C"
        TIMEOUT 120)
endforeach()
