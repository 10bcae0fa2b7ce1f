# Shared helpers for every folder's CMakeLists.txt.

# Adds each direct child folder of DIR that has a CMakeLists.txt, in name order.
function(sd_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    set(path ${CMAKE_SOURCE_DIR}/${dir}/${child})
    # SD_SKIP lists folder paths (like "src/slicing") left out of a local build while
    # someone is halfway through them.
    list(FIND SD_SKIP "${dir}/${child}" skipped)
    if(IS_DIRECTORY ${path} AND EXISTS ${path}/CMakeLists.txt AND NOT "${dir}/${child}" STREQUAL "src/platform"
       AND skipped EQUAL -1)
      add_subdirectory(${path} ${CMAKE_BINARY_DIR}/${dir}/${child})
    endif()
  endforeach()
endfunction()

# Our own code builds with every warning on; library headers come in as system headers.
# Warnings stop the build only where SD_WERROR is on (the presets and CI), so a compiler we have
# not tried still builds the game.
function(sd_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    -Wno-missing-field-initializers $<$<BOOL:${SD_WERROR}>:-Werror>)
endfunction()

# sd_library(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# A library of one source folder; its headers are included from src/ as "folder/File.h".
function(sd_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  sd_warnings(${name})
endfunction()

# sd_test(NAME SOURCES ... DEPS ... [ENV VAR=set:VALUE]): one GoogleTest program, registered
# with ctest; ENV changes the environment its tests run in (ctest's ENVIRONMENT_MODIFICATION).
function(sd_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    SD_SOURCE_DIR="${CMAKE_SOURCE_DIR}" SD_BINARY_DIR="${CMAKE_BINARY_DIR}")
  sd_warnings(${name})
  # Test names carry their program's name ("core_tests.RoutineTest.ZeroSecondWait...") so
  # `ctest -R core_tests` picks one folder's tests.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy" ENVIRONMENT_MODIFICATION "${ARG_ENV}")
endfunction()

# sd_bench(NAME SOURCES ... DEPS ...): one Google Benchmark program (not run by ctest).
function(sd_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  sd_warnings(${name})
endfunction()
