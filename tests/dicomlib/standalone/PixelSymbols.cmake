# The pixel pipeline defines nothing that the dataset library is left to find elsewhere: no symbol defined
# in the pipeline's archive is among the symbols the dataset library's archive uses without defining. The
# dataset library reaches the pipeline only through its hook table and the pixel state's interface, whose
# calls name no symbol. Run as: cmake -D NM=... -D DICOMLIB=libdicomlib.a -D PIXELS=libpixels.a -P this.
foreach(var NM DICOMLIB PIXELS)
    if(NOT ${var})
        message(FATAL_ERROR "${var} not given")
    endif()
endforeach()

function(symbols out archive)
    execute_process(COMMAND ${NM} -g -P ${ARGN} ${archive} OUTPUT_VARIABLE listing RESULT_VARIABLE rc
                    ERROR_QUIET)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${NM} failed on ${archive}")
    endif()
    string(REGEX REPLACE "\n" ";" lines "${listing}")
    set(names)
    foreach(line IN LISTS lines)
        # "name type value size"; archive member headers end with ':'.
        if(line MATCHES "^([^ ]+) ([A-Za-z])( |$)")
            list(APPEND names "${CMAKE_MATCH_1}")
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
