# veltrane_library(NAME [FOLDER]): a static library of every .cpp in the folder
# (and its sub-folders), with the repository root on the include path.
function(veltrane_library name)
  set(folder ${name})
  if(ARGC GREATER 1)
    set(folder ${ARGV1})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${srcs} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  # Japanese strings drawn with the game's own fonts live in *_cp932.cpp files,
  # compiled to Shift-JIS bytes.
  file(GLOB_RECURSE sjis CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*_cp932.cpp)
  if(sjis)
    set_source_files_properties(${sjis} PROPERTIES COMPILE_OPTIONS "-fexec-charset=CP932")
  endif()
endfunction()

# veltrane_test(NAME FOLDER LIBS...): one GoogleTest program of every .cpp in tests/FOLDER.
function(veltrane_test name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "VELTRANE_HEADLESS=1;SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy")
endfunction()
