# The pixel pipeline defines nothing that the dataset library is left to find elsewhere: no symbol defined
# in the pipeline's archive is among the symbols the dataset library's archive uses without defining. The
# dataset library reaches the pipeline only through its hook table and the pixel state's interface, whose
# calls name no symbol. And the pipeline defines no member of a class that the dataset library declares:
# a member declared on the dataset side and defined on the pipeline side would make the one library's
# class whole only with the other. Run as: cmake -D NM=... -D DICOMLIB=libdicomlib.a -D PIXELS=libpixels.a
# -D HEADERS=<dicomlib source folder> -P this.
cmake_minimum_required(VERSION 3.16) # IN_LIST
foreach(var NM DICOMLIB PIXELS HEADERS)
    if(NOT ${var})
        message(FATAL_ERROR "${var} not given")
    endif()
endforeach()

# The names of the archive's symbols listed with the options given; with STRONG only those the archive
# defines once (text, data, bss, read-only), not the weak copies of inline members that any user emits.
function(symbols out archive)
    cmake_parse_arguments(S "STRONG" "" "" ${ARGN})
    execute_process(COMMAND ${NM} -g -P ${S_UNPARSED_ARGUMENTS} ${archive} OUTPUT_VARIABLE listing
                    RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${archive}")
    endif()
    string(REGEX REPLACE "\n" ";" lines "${listing}")
    set(names)
    foreach(line IN LISTS lines)
        # "name type value size"; archive member headers end with ':'.
        if(line MATCHES "^([^ ]+) ([A-Za-z])( |$)")
            set(name "${CMAKE_MATCH_1}")
            set(type "${CMAKE_MATCH_2}")
            if(NOT S_STRONG OR type MATCHES "^[TDBR]$")
                list(APPEND names "${name}")
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(${out} "${names}" PARENT_SCOPE)
endfunction()

symbols(defined ${PIXELS} --defined-only)
symbols(undefined ${DICOMLIB} --undefined-only)
list(LENGTH defined definedCount)
list(LENGTH undefined undefinedCount)
# A listing that came back empty would prove nothing.
if(definedCount LESS 100 OR undefinedCount LESS 10)
    message(FATAL_ERROR "too few symbols read (${definedCount} defined, ${undefinedCount} undefined)")
endif()

set(shared)
foreach(name IN LISTS undefined)
    list(FIND defined "${name}" at)
    if(NOT at EQUAL -1)
        list(APPEND shared "${name}")
    endif()
endforeach()
if(shared)
    list(JOIN shared "\n  " text)
    message(FATAL_ERROR "the dataset library uses symbols the pixel pipeline defines:\n  ${text}")
endif()
message(STATUS "${definedCount} symbols of the pipeline, ${undefinedCount} used by the dataset library: none shared")

# The classes the dataset library's headers declare with a body.
file(GLOB headers "${HEADERS}/*.h")
set(classes)
foreach(header IN LISTS headers)
    file(READ "${header}" text)
    string(REGEX MATCHALL "(class|struct)[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*(final)?[ \t]*(:[^;{}()]*)?{" found
           "${text}")
    foreach(declaration IN LISTS found)
        string(REGEX REPLACE "^(class|struct)[ \t]+([A-Za-z_][A-Za-z0-9_]*).*" "\\2" name "${declaration}")
        list(APPEND classes "${name}")
    endforeach()
endforeach()
list(REMOVE_DUPLICATES classes)
foreach(known DcmData CFrameBufferList CImageOrientation)
    if(NOT known IN_LIST classes)
        message(FATAL_ERROR "the dataset library's class ${known} was not found among its headers")
    endif()
endforeach()

# A member of a class at namespace scope is mangled _ZN, its qualifiers, the name's length and the name.
symbols(strong ${PIXELS} --defined-only STRONG)
set(members)
foreach(name IN LISTS strong)
    if(name MATCHES "^_ZN[VKRO]*([0-9]+)([A-Za-z_][A-Za-z0-9_]*)")
        set(length "${CMAKE_MATCH_1}")
        string(SUBSTRING "${CMAKE_MATCH_2}" 0 ${length} class)
        string(LENGTH "${class}" actual)
        if(actual EQUAL length AND class IN_LIST classes)
            list(APPEND members "${name}")
        endif()
    endif()
endforeach()
if(members)
    execute_process(COMMAND c++filt ${members} OUTPUT_VARIABLE readable RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
        list(JOIN members "\n" readable)
    endif()
    message(FATAL_ERROR "the pixel pipeline defines members of classes the dataset library declares:\n${readable}")
endif()
list(LENGTH classes classCount)
message(STATUS "none of the ${classCount} classes of the dataset library has a member defined by the pipeline")
