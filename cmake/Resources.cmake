# Pictures embedded in the module that owns them (see docs/resources.md).
#
# galdric_embed_pictures(<target> OUTPUT <file.cpp> PICTURES <png> <symbol> [<png> <symbol>...])
# compiles the PNG files into the target as
#   extern const std::span<const unsigned char> <symbol>;
# for the module's resource table. A picture may be a committed PNG or one drawn by a build-time program.
# The pictures are embedded as runs of their pixels (resources/picture_runs_encoder.cpp), which a module
# lays out without inflating anything when it loads them.
function(galdric_embed_pictures target)
    cmake_parse_arguments(E "" "OUTPUT" "PICTURES" ${ARGN})
    if(NOT TARGET picture_runs_encoder)
        # Never instrumented: it only runs at build time.
        find_package(Qt6 REQUIRED COMPONENTS Gui)
        add_executable(picture_runs_encoder ${PROJECT_SOURCE_DIR}/resources/picture_runs_encoder.cpp)
        target_link_libraries(picture_runs_encoder PRIVATE Qt6::Gui)
        set_property(TARGET picture_runs_encoder PROPERTY COMPILE_OPTIONS ${GALDRIC_WARNINGS})
        set_property(TARGET picture_runs_encoder PROPERTY LINK_OPTIONS "")
    endif()
    set(files)
    set(symbols)
    while(E_PICTURES)
        list(POP_FRONT E_PICTURES file symbol)
        set(runs ${CMAKE_CURRENT_BINARY_DIR}/${target}_pictures/${symbol}.runs)
        add_custom_command(OUTPUT ${runs}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${target}_pictures
            COMMAND $<TARGET_FILE:picture_runs_encoder> ${file} ${runs}
            DEPENDS ${file} picture_runs_encoder
            VERBATIM)
        list(APPEND files ${runs})
        list(APPEND symbols ${symbol})
    endwhile()
    string(REPLACE ";" "|" files_arg "${files}")
    string(REPLACE ";" "|" symbols_arg "${symbols}")
    add_custom_command(OUTPUT ${E_OUTPUT}
        COMMAND ${CMAKE_COMMAND} -D OUT=${E_OUTPUT} -D FILES=${files_arg} -D SYMBOLS=${symbols_arg}
                -P ${PROJECT_SOURCE_DIR}/cmake/EmbedPictures.cmake
        DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/EmbedPictures.cmake
        COMMENT "Embedding pictures in ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${E_OUTPUT})
endfunction()

# galdric_draw_pictures(<tool> SOURCE <file.cpp> OUTPUTS <png>... ARGS <arg>... [COMMENT <text>])
# builds the drawing program <tool> from its source once and runs it off-screen at build time with ARGS,
# making the listed PNG files (their folders are made first). The program is never instrumented: under a
# sanitizer it would stop on reports about Qt's own painting threads, which are not ours.
function(galdric_draw_pictures tool)
    cmake_parse_arguments(D "" "SOURCE;COMMENT" "OUTPUTS;ARGS" ${ARGN})
    if(NOT TARGET ${tool})
        find_package(Qt6 REQUIRED COMPONENTS Gui)
        add_executable(${tool} ${D_SOURCE})
        target_link_libraries(${tool} PRIVATE Qt6::Gui)
        set_property(TARGET ${tool} PROPERTY COMPILE_OPTIONS ${GALDRIC_WARNINGS})
        set_property(TARGET ${tool} PROPERTY LINK_OPTIONS "")
    endif()
    set(folders)
    foreach(png ${D_OUTPUTS})
        get_filename_component(folder ${png} DIRECTORY)
        list(APPEND folders ${folder})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    if(NOT D_COMMENT)
        set(D_COMMENT "Drawing ${tool}")
    endif()
    add_custom_command(OUTPUT ${D_OUTPUTS}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folders}
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:${tool}> ${D_ARGS}
        DEPENDS ${tool}
        COMMENT "${D_COMMENT}"
        VERBATIM)
endfunction()
