# What every target of Morvanta is built with, linked PRIVATE by each, so
# that the flags follow the compiler that builds it (GCC and Clang on Linux,
# MSVC on Windows) and nothing leaks into targets of other projects.
add_library(morvanta_build_options INTERFACE)
target_compile_options(morvanta_build_options INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang,AppleClang>:-Wall -Wextra -Wpedantic>
    # The sources spell their Russian texts in UTF-8.
    $<$<CXX_COMPILER_ID:MSVC>:/W4 /permissive- /utf-8 /Zc:__cplusplus>
)
target_compile_definitions(morvanta_build_options INTERFACE QT_NO_CONTEXTLESS_CONNECT QT_NO_FOREACH)

# The portable file code is the only one Windows has; elsewhere it is built
# on request, so that its tests run where the POSIX code runs.
if(WIN32)
    set(MORVANTA_PORTABLE_FILES ON CACHE BOOL "" FORCE)
endif()

# The one choice of the platform file code: store/ and journal/ name their
# platform sources <unit>_${MORVANTA_FILES_PLATFORM}.cpp.
if(MORVANTA_PORTABLE_FILES)
    set(MORVANTA_FILES_PLATFORM portable)
else()
    set(MORVANTA_FILES_PLATFORM posix)
endif()
