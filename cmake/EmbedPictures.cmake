# Script mode: writes OUT, a C++ source defining one byte array per picture file, named by SYMBOLS.
#   cmake -D OUT=pictures.cpp -D FILES="a.png|b.png" -D SYMBOLS="kA|kB" -P EmbedPictures.cmake
string(REPLACE "|" ";" files "${FILES}")
string(REPLACE "|" ";" symbols "${SYMBOLS}")
set(text "// Generated from the picture files at build time; do not edit.\n#include <span>\n\n")
foreach(file symbol IN ZIP_LISTS files symbols)
    file(READ "${file}" hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n    " bytes "${bytes}")
    string(APPEND text "alignas(16) static const unsigned char ${symbol}_bytes[] = {\n    ${bytes}\n};\n"
                       "extern const std::span<const unsigned char> ${symbol}(${symbol}_bytes, sizeof ${symbol}_bytes);\n\n")
endforeach()
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
