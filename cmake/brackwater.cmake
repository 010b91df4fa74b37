# Shared build rules of the project.

set(BW_WARNINGS -Wall -Wextra -Wno-unused-parameter)

if(BW_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

if(BW_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "BW_FUZZ needs clang (CXX=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

# clang's checks see a harmless pattern inside rapidjson; the list exempts
# that library's headers only.
if((BW_SANITIZE OR BW_FUZZ) AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options(-fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer_ignorelist.txt)
endif()

# bw_library(<name> [DEPS <targets>...])
# Builds every .cpp below the calling folder into a static library. A folder
# with no sources yet becomes an interface library so dependants still link.
function(bw_library name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    if(sources)
        add_library(${name} STATIC ${sources})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_compile_options(${name} PRIVATE ${BW_WARNINGS})
        target_link_libraries(${name} PUBLIC ${ARG_DEPS})
        # The game's folders call each other (the controller reaches the
        # battle screen, the toolbox the play effects): repeat the group on
        # the link line often enough for every chain of references.
        set_property(TARGET ${name} PROPERTY LINK_INTERFACE_MULTIPLICITY 4)
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# bw_test_folder(<folder> DEPS <targets>...)
# One GoogleTest executable per test folder, every case registered with ctest.
function(bw_test_folder folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    if(NOT sources)
        return()
    endif()
    set(exe bw_tests_${folder})
    add_executable(${exe} ${sources})
    target_compile_options(${exe} PRIVATE ${BW_WARNINGS})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} bw_test_support GTest::gmock GTest::gtest_main)
    target_compile_definitions(${exe} PRIVATE
        BW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" BW_ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
    gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${folder})
endfunction()

# bw_fuzz_target(<name> SOURCE <file> DEPS <targets>...)
# In the fuzz build: a libFuzzer executable fuzz_<name>. In the ordinary build:
# the same entry point linked with a replay driver, and a ctest that feeds it
# every file of tests/fuzz/corpus/<name>/.
function(bw_fuzz_target name)
    cmake_parse_arguments(ARG "" "SOURCE" "DEPS" ${ARGN})
    set(exe fuzz_${name})
    if(BW_FUZZ)
        add_executable(${exe} ${ARG_SOURCE})
        target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    else()
        add_executable(${exe} ${ARG_SOURCE} ${CMAKE_SOURCE_DIR}/tests/fuzz/replay_main.cpp)
        add_test(NAME fuzz_replay_${name}
                 COMMAND ${exe} ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
        set_tests_properties(fuzz_replay_${name} PROPERTIES LABELS fuzz)
    endif()
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY BW_FUZZ_TARGETS ${name})
endfunction()

# bw_benchmark(<name> SOURCES <files> DEPS <targets>...)
function(bw_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    set(exe bench_${name})
    add_executable(${exe} ${ARG_SOURCES})
    target_include_directories(${exe} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${exe} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
