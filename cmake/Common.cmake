# Settings shared by every target of the project.

# ccache, when installed, makes rebuilds of a clean tree (CI, a second build preset) cheap. Its base folder
# is the source folder and the working folder is not hashed, so two clones of one commit share every object.
find_program(GALDRIC_CCACHE ccache)
if(GALDRIC_CCACHE)
    set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${GALDRIC_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
# The class library's windows replace the base window's Create with their own, as the framework they follow
# does; clang's -Wall warns on that hiding (GCC's does not).
set(GALDRIC_WARNINGS -Wall -Wextra $<$<CXX_COMPILER_ID:Clang>:-Wno-overloaded-virtual>)

# lld links the many test programs several times faster than the default linker.
find_program(GALDRIC_LLD ld.lld)
if(GALDRIC_LLD)
    add_link_options(-fuse-ld=lld)
endif()

# Unity builds: the sources of a target are compiled a few at a time as one unit, so the headers (Qt, the test
# framework, the project's own) are parsed and their inline code generated once per batch, not once per file.
# File-local names must then differ between the sources of one folder; a source whose names clash is compiled
# on its own (galdric_alone, or ALONE for a test program).
option(GALDRIC_UNITY "Compile targets as unity batches" ON)
set(GALDRIC_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
if(GALDRIC_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE ${GALDRIC_UNITY_BATCH})
    # A class in a source's anonymous namespace is file-local as intended; GCC warns only because the source
    # is included into its batch instead of compiled as the main file.
    add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endif()

# Sources of the current folder compiled outside the unity batches (their file-local names clash).
function(galdric_alone)
    set(files ${ARGN})
    if(files)
        list(TRANSFORM files PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
        set_source_files_properties(${files} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
endfunction()

# The normal and sanitizer builds keep line tables only: backtraces and sanitizer reports still name files and
# lines, and the compiler writes a fraction of the debug information (a quarter less compile time). A Debug
# build without sanitizer keeps the full information for the debugger.
if(GALDRIC_SANITIZE OR GALDRIC_TSAN OR CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    add_compile_options(-g1)
endif()
if(GALDRIC_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(GALDRIC_TSAN)
    if(GALDRIC_SANITIZE)
        message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer: choose one")
    endif()
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
# clang links its sanitizer runtime into programs only, which leaves the modules linked with --no-undefined
# without it; its shared runtime, as GCC's, serves the programs and the modules they load alike. (clang 14's
# shared ThreadSanitizer runtime crashes when a library's constructor allocates before it is set up: the
# ThreadSanitizer build stays GCC's.)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND GALDRIC_SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir OUTPUT_VARIABLE GALDRIC_SANITIZER_DIR
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libsan -Wl,-rpath,${GALDRIC_SANITIZER_DIR})
endif()

# A subsystem library: static, hidden symbols, so every module that links it keeps its own
# process-wide objects. Sources are every .cpp of the folder (subfolders included).
function(galdric_subsystem name)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_compile_options(${name} PRIVATE ${GALDRIC_WARNINGS})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# One GoogleTest binary; each of its suites is registered with ctest (as <binary>.<suite>) under the given
# label, from the binary's own listing once it is built. The suites named by THREADED run code on several
# threads or processes: they get the label `threaded` too, which the ThreadSanitizer run selects. The
# ThreadSanitizer build compiles only THREADED_SOURCES, the files of those suites (a suite missing from them
# fails the build there). The suites named by LONG take far longer than the others: ctest starts them first.
# The suites named by SPLIT (long ones) run as two halves at once.
function(galdric_test name label)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;THREADED;THREADED_SOURCES;ALONE;LONG;SPLIT" ${ARGN})
    if(GALDRIC_TSAN)
        list(TRANSFORM T_THREADED_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
        set(T_SOURCES ${T_THREADED_SOURCES})
        # Only the threaded suites are compiled there.
        string(REPLACE ";" "|" threaded_suites "${T_THREADED}")
        list(FILTER T_LONG INCLUDE REGEX "^(${threaded_suites})$")
        list(FILTER T_SPLIT INCLUDE REGEX "^(${threaded_suites})$")
    endif()
    if(NOT T_SOURCES)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    galdric_alone(${T_ALONE})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
    target_compile_options(${name} PRIVATE ${GALDRIC_WARNINGS})
    # The test code itself is compiled for a short build (the libraries it runs keep the build's flags): at
    # -O1 it compiles twice as fast as at -O2 and faster than at -O0, which emits every inline function.
    if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
        target_compile_options(${name} PRIVATE -O1 -g1)
    endif()
    # Qt's keyword macros ("slots") would rewrite the project's own names in a batch that includes Qt.
    target_compile_definitions(${name} PRIVATE QT_NO_KEYWORDS)
    # Tests find committed fixtures from here (__FILE__ is relative under the compiler cache).
    galdric_path_definitions(${name} GALDRIC_SOURCE_DIR ${PROJECT_SOURCE_DIR})
    set(suites "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
    string(REPLACE ";" "|" env "${T_ENV}")
    string(REPLACE ";" "|" threaded "${T_THREADED}")
    string(REPLACE ";" "|" long "${T_LONG}")
    string(REPLACE ";" "|" split "${T_SPLIT}")
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D BINARY=$<TARGET_FILE:${name}> -D OUT=${suites} -D PREFIX=${name}
                -D LABEL=${label} -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D ENV=${env}
                -D THREADED=${threaded} -D LONG=${long} -D SPLIT=${split}
                -P ${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake
        VERBATIM)
    set(include "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
    file(WRITE ${include}
         "if(EXISTS [=[${suites}]=])\n  include([=[${suites}]=])\nelse()\n"
         "  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

# A component module (a control's .ocx): a shared library loaded at run time whose only exports are the
# four module entry points, whatever its sources or the libraries linked into it declare.
function(galdric_com_module name)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
                          PREFIX "" SUFFIX ".ocx")
    target_link_options(${name} PRIVATE -Wl,--version-script=${PROJECT_SOURCE_DIR}/cmake/com_module.map)
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/com_module.map)
endfunction()

# Defines each NAME as the folder or file PATH of the build or source tree, found at run time from the build
# root (tests/support/BuildPath.h), so the compile line holds no absolute path: NAME PATH [NAME PATH ...].
function(galdric_path_definitions target)
    set(args ${ARGN})
    while(args)
        list(POP_FRONT args name path)
        if(path MATCHES "\\$<")
            set(relative "$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>")
        else()
            file(RELATIVE_PATH relative ${CMAKE_BINARY_DIR} ${path})
            if(relative STREQUAL "")
                set(relative .)
            endif()
        endif()
        target_compile_definitions(${target} PRIVATE "${name}=GaldricBuildPath(\"${relative}\")")
    endwhile()
endfunction()
