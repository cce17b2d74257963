# Run after a test binary is built: lists its GoogleTest suites and writes one ctest test per suite to OUT.
# One process per suite rather than per test: the sanitizer build pays a process start-up for each, and
# the tests of a suite share their fixtures' set-up anyway.
# Inputs: BINARY, OUT, PREFIX, LABEL, WORKDIR, ENV (a ;-list escaped as \;-free "A=1|B=2"), THREADED (suites
# that also get the label `threaded`, "A|B"), LONG (suites that run far longer than the others, "A|B": ctest
# starts them first, so that the short ones fill the other cores instead of waiting behind them at the end),
# SPLIT (suites, among the long ones, run as two ctest tests that each run half of the suite's tests through
# GoogleTest's sharding, "A|B": two cores share a suite that would otherwise end the run alone).
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${BINARY}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKDIR}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 120)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${BINARY} --gtest_list_tests failed (${status})")
endif()
string(REPLACE "|" ";" environment "${ENV}")
string(REPLACE "|" ";" threaded "${THREADED}")
string(REPLACE "|" ";" long "${LONG}")
string(REPLACE "|" ";" split "${SPLIT}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(found "")
set(found_long "")
set(found_split "")
foreach(line IN LISTS lines)
    # Suite lines start in column 0 and end the name with a dot; test lines are indented.
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.")
        set(suite "${CMAKE_MATCH_1}")
        set(labels "${LABEL}")
        if(suite IN_LIST threaded)
            list(APPEND labels threaded)
            list(APPEND found "${suite}")
        endif()
        set(cost 0)
        if(suite IN_LIST long)
            set(cost 1000)
            list(APPEND found_long "${suite}")
        endif()
        set(parts 0)
        if(suite IN_LIST split)
            list(APPEND found_split "${suite}")
            set(parts 1 2)
        endif()
        foreach(part IN LISTS parts)
            set(test "${PREFIX}.${suite}")
            set(test_environment "${environment}")
            if(part)
                string(APPEND test "/${part}of2")
                math(EXPR index "${part} - 1")
                list(APPEND test_environment GTEST_TOTAL_SHARDS=2 GTEST_SHARD_INDEX=${index})
            endif()
            string(APPEND script
                   "add_test([=[${test}]=] [=[${BINARY}]=] [=[--gtest_filter=${suite}.*]=])\n"
                   "set_tests_properties([=[${test}]=] PROPERTIES WORKING_DIRECTORY [=[${WORKDIR}]=] "
                   "LABELS [=[${labels}]=] ENVIRONMENT [==[${test_environment}]==] COST ${cost})\n")
        endforeach()
    endif()
endforeach()
# A renamed suite must not drop out of the ThreadSanitizer run unnoticed.
foreach(suite IN LISTS threaded)
    if(NOT suite IN_LIST found)
        message(FATAL_ERROR "${BINARY} has no suite ${suite} to label threaded")
    endif()
endforeach()
foreach(suite IN LISTS long)
    if(NOT suite IN_LIST found_long)
        message(FATAL_ERROR "${BINARY} has no suite ${suite} to start first")
    endif()
endforeach()
foreach(suite IN LISTS split)
    if(NOT suite IN_LIST found_split)
        message(FATAL_ERROR "${BINARY} has no suite ${suite} to split")
    endif()
endforeach()
file(WRITE "${OUT}" "${script}")
