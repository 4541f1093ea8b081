# veltrane_library(NAME [FOLDER]): a static library of every .cpp in the folder
# (and its sub-folders), with the repository root on the include path.
function(veltrane_library name)
  set(folder ${name})
  if(ARGC GREATER 1)
    set(folder ${ARGV1})
  endif()
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  # Japanese strings drawn with the game's own fonts live in *_cp932.cpp files,
  # compiled to Shift-JIS bytes.
  file(GLOB_RECURSE sjis CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*_cp932.cpp)
  if(sjis AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # clang has no exec-charset but UTF-8: it compiles a Shift-JIS copy of the
    # file, whose literals keep their bytes.
    foreach(src ${sjis})
      file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
      set(out ${CMAKE_BINARY_DIR}/cp932/${rel})
      get_filename_component(outdir ${out} DIRECTORY)
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${outdir}
        COMMAND iconv -f UTF-8 -t CP932 -o ${out} ${src}
        DEPENDS ${src} VERBATIM)
      list(REMOVE_ITEM srcs ${src})
      list(APPEND srcs ${out})
      set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS "-Wno-invalid-source-encoding")
    endforeach()
  elseif(sjis)
    set_source_files_properties(${sjis} PROPERTIES COMPILE_OPTIONS "-fexec-charset=CP932")
  endif()
  add_library(${name} STATIC ${srcs} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  # The system's own code keeps the stricter warnings (with -Werror in CI).
  target_compile_options(${name} PRIVATE ${VELTRANE_STRICT_WARNINGS})
endfunction()

# veltrane_test(NAME FOLDER LIBS...): one GoogleTest program of every .cpp in tests/FOLDER.
function(veltrane_test name folder)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # At -O3 GCC 12 reports bounds and overlap faults inside the standard
  # library's inlined string and vector code of the tests that are not there
  # (the program's libraries keep these warnings).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-Wno-restrict -Wno-stringop-overflow -Wno-array-bounds>)
  endif()
  # The test environment goes through `env`: gtest_discover_tests splits a
  # list-valued ENVIRONMENT property into separate properties.
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
               env VELTRANE_HEADLESS=1 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy)
  # Each program's tests carry its name as a label, so a build can run some
  # programs only (ctest -L).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()
