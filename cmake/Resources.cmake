# Pictures embedded in the module that owns them (see docs/resources.md).
#
# galdric_embed_pictures(<target> OUTPUT <file.cpp> PICTURES <png> <symbol> [<png> <symbol>...])
# compiles the PNG files into the target as
#   extern const std::span<const unsigned char> <symbol>;
# for the module's resource table. A picture may be a committed PNG or one drawn by a build-time program.
function(galdric_embed_pictures target)
    cmake_parse_arguments(E "" "OUTPUT" "PICTURES" ${ARGN})
    set(files)
    set(symbols)
    while(E_PICTURES)
        list(POP_FRONT E_PICTURES file symbol)
        list(APPEND files ${file})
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
