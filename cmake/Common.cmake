# Settings shared by every target of the project.

# ccache, when installed, makes rebuilds of a clean tree (CI, a second build preset) cheap. Its base folder
# is the source folder and the working folder is not hashed, so two clones of one commit share every object.
find_program(GALDRIC_CCACHE ccache)
if(GALDRIC_CCACHE)
    set(launcher env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${GALDRIC_CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()
set(GALDRIC_WARNINGS -Wall -Wextra)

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
# fails the build there).
function(galdric_test name label)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV;THREADED;THREADED_SOURCES" ${ARGN})
    if(GALDRIC_TSAN)
        list(TRANSFORM T_THREADED_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
        set(T_SOURCES ${T_THREADED_SOURCES})
    endif()
    if(NOT T_SOURCES)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
    target_compile_options(${name} PRIVATE ${GALDRIC_WARNINGS})
    # Tests find committed fixtures from here: __FILE__ is relative under ccache's base_dir.
    galdric_path_definitions(${name} GALDRIC_SOURCE_DIR ${PROJECT_SOURCE_DIR})
    set(suites "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
    string(REPLACE ";" "|" env "${T_ENV}")
    string(REPLACE ";" "|" threaded "${T_THREADED}")
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -D BINARY=$<TARGET_FILE:${name}> -D OUT=${suites} -D PREFIX=${name}
                -D LABEL=${label} -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D ENV=${env}
                -D THREADED=${threaded}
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
