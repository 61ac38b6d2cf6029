# Helpers shared by every folder. Sources are collected per folder so that
# adding a file never needs an edit of a CMakeLists.txt shared with others.

# korvanel_add_library(NAME [QT] DEPS dep...)
# A static library from the *.cpp files of the calling folder (not recursive).
function(korvanel_add_library name)
  cmake_parse_arguments(ARG "QT" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${stub})
      file(WRITE ${stub} "// folder has no sources yet\n")
    endif()
    set(sources ${stub})
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# korvanel_add_tests(SUBDIR DEPS dep... [ENV VAR=VALUE...])
# One GoogleTest executable test_<subdir> from the folder's *.cpp files, except
# bench_*.cpp, which form the Google Benchmark executable bench_<subdir>.
# Tests run with Qt's offscreen platform and a temporary HOME so they never
# touch the developer's own configuration. ENV sets more variables for this
# program alone (through `env`, which also runs the test listing; a second
# ENVIRONMENT entry would be lost to gtest_discover_tests' list splitting).
function(korvanel_add_tests sub)
  cmake_parse_arguments(ARG "" "TIMEOUT" "DEPS;ENV" ${ARGN})
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(tests "")
  set(benches "")
  foreach(f ${all})
    get_filename_component(base ${f} NAME)
    if(base MATCHES "^bench_")
      list(APPEND benches ${f})
    else()
      list(APPEND tests ${f})
    endif()
  endforeach()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  if(tests)
    add_executable(test_${sub} ${tests})
    target_link_libraries(test_${sub} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(test_${sub} PRIVATE
      KORVANEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
      KORVANEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      KORVANEL_BIN_DIR="${KORVANEL_BIN_DIR}")
    add_dependencies(test_${sub} korvanel_data)
    # A home of its own per test program, so no test reads or writes the
    # developer's settings, databases or autostart entries.
    set(home ${CMAKE_BINARY_DIR}/testhome/${sub})
    file(MAKE_DIRECTORY ${home} ${home}/run)
    # The runtime folder too: locks and sockets of one build's tests never meet
    # those of another checkout's tests running beside them.
    file(CHMOD ${home}/run DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    if(ARG_ENV)
      set_target_properties(test_${sub} PROPERTIES CROSSCOMPILING_EMULATOR "env;${ARG_ENV}")
    endif()
    if("${ARG_DEPS}" MATCHES "Qt6::|korvanel_skin|korvanel_dialogs|korvanel_mainui")
      set_target_properties(test_${sub} PROPERTIES AUTOMOC ON)
    endif()
    gtest_discover_tests(test_${sub}
      DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT ${ARG_TIMEOUT}
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KORVANEL_BIN_DIR=${KORVANEL_BIN_DIR};HOME=${home};XDG_RUNTIME_DIR=${home}/run;XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share")
  endif()
  if(benches AND KORVANEL_WITH_BENCH)
    find_package(benchmark REQUIRED)
    add_executable(bench_${sub} ${benches})
    target_link_libraries(bench_${sub} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
    target_compile_definitions(bench_${sub} PRIVATE
      KORVANEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
      KORVANEL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      KORVANEL_BIN_DIR="${KORVANEL_BIN_DIR}")
    add_dependencies(bench_${sub} korvanel_data)
  endif()
endfunction()
