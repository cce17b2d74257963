# Settings shared by every target of the project.
set(GALDRIC_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(GALDRIC_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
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

# One GoogleTest binary; every test is registered with ctest under the given label.
function(galdric_test name label)
    cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
    if(NOT T_SOURCES)
        return()
    endif()
    add_executable(${name} ${T_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock Threads::Threads)
    target_compile_options(${name} PRIVATE ${GALDRIC_WARNINGS})
    gtest_discover_tests(${name} PROPERTIES LABELS ${label} ENVIRONMENT "${T_ENV}" DISCOVERY_TIMEOUT 60)
endfunction()
