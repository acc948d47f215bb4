# The two dialogs, driven through their real widgets on the offscreen platform.
foreach(dialog properties about)
    qt_add_executable(dialogs_${dialog}_test dialogs_${dialog}_test.cpp dialogs_layout.h)
    target_link_libraries(dialogs_${dialog}_test PRIVATE modal_watcher morvanta_dialogs Qt6::Test morvanta_build_options)
    add_test(NAME dialogs_${dialog} COMMAND dialogs_${dialog}_test)
    set_tests_properties(dialogs_${dialog} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endforeach()
