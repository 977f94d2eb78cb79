# Target helpers shared by every folder of the suite.
#
#   lumora_core(<folder> SOURCES ... [DEPS ...])   -> static library lumora_<folder>
#   lumora_ui(<folder> SOURCES ... [DEPS ...])     -> static library lumora_<folder>_ui (Qt Widgets)
#   lumora_test(<name> SOURCES ... [DEPS ...] [UI] [RESOURCE_LOCK lock] [SERIAL])
#                                                  -> GoogleTest executable test_<name>, one CTest test per case
#
# A core library must stay free of Qt Gui and Qt Widgets; lumora_core refuses them.

function(lumora_common_flags)
  add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)
  if(LUMORA_WERROR)
    add_compile_options(-Werror)
  endif()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports false overlaps and overflows inside libstdc++'s string code at -O2/-O3
    # (GCC bugs 105329, 105651) and, once std::string members are moved through inlined
    # assignments, false "may be used uninitialized" reports (GCC bug 107138); the warnings
    # stay on for the code itself with other compilers.
    add_compile_options(-Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread -Wno-array-bounds
                        -Wno-maybe-uninitialized)
  endif()
  if(LUMORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # A sanitised position-independent executable starts by applying millions of relative
    # relocations (AddressSanitizer describes every global and string literal by address):
    # about a third of the start of a test process, and the suite starts one for every test.
    # Linked at a fixed address, the linker resolves them once.
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  endif()
endfunction()

# Adds every direct child folder of <dir> that holds a CMakeLists.txt, in name order.
function(lumora_add_children dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}"
       "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*")
  list(SORT children)
  foreach(child IN LISTS children)
    if(child STREQUAL "support")
      continue()
    endif()
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}"
       AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt")
      add_subdirectory("${dir}/${child}")
    endif()
  endforeach()
endfunction()

set(_LUMORA_FORBIDDEN_IN_CORE Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Svg QCustomPlot Qt::Gui Qt::Widgets)

# The order of the core libraries, lowest first (docs/ARCHITECTURE.md draws it): a core links
# only cores of a lower level. Cores of one level do not use each other.
set(_LUMORA_CORE_LEVELS
  platform=0 protodb=0
  shell=1 platform_report_model=1 xslext=1 instrument=1 svdlib=1
  testdefs=2 device=2 run_buffers=2 instrument_transport=2
  programs=3 analysedrun=3 server=3
  analysis=4 protocol=4 workspace=4
  interpretation=5
  testsettings=6 reports=6
  resultfile=7
  export=8 optics=8
  run=9)

function(_lumora_core_level name out)
  set(level "")
  foreach(entry IN LISTS _LUMORA_CORE_LEVELS)
    if(entry MATCHES "^${name}=([0-9]+)$")
      set(level "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${level}" PARENT_SCOPE)
endfunction()

function(lumora_core folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  _lumora_core_level(${folder} own_level)
  if(own_level STREQUAL "")
    message(FATAL_ERROR "core library lumora_${folder} has no level in _LUMORA_CORE_LEVELS (cmake/LumoraTargets.cmake)")
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    if(dep IN_LIST _LUMORA_FORBIDDEN_IN_CORE OR dep MATCHES "_ui$")
      message(FATAL_ERROR "core library lumora_${folder} must not link ${dep}")
    endif()
    if(dep MATCHES "^lumora_(.+)$")
      _lumora_core_level(${CMAKE_MATCH_1} dep_level)
      if(NOT dep_level STREQUAL "" AND NOT dep_level LESS own_level)
        message(FATAL_ERROR "core library lumora_${folder} (level ${own_level}) must not link ${dep} (level ${dep_level}): a core links only cores below it")
      endif()
    endif()
  endforeach()
  add_library(lumora_${folder} STATIC ${ARG_SOURCES})
  target_include_directories(lumora_${folder} PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(lumora_${folder} PUBLIC ${ARG_DEPS} Threads::Threads)
endfunction()

# The autogen step of an existing build directory depends only on the headers it has moc'ed
# before, so a header added to a globbed folder would never get its moc. When the list of a
# target's sources changes, its stamp is removed and the step runs again.
function(lumora_refresh_autogen target)
  get_target_property(sources ${target} SOURCES)
  string(SHA1 sources_hash "${sources}")
  if(NOT "${sources_hash}" STREQUAL "${LUMORA_AUTOGEN_SOURCES_${target}}")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    set(LUMORA_AUTOGEN_SOURCES_${target} "${sources_hash}" CACHE INTERNAL "")
  endif()
endfunction()

function(lumora_ui folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(lumora_${folder}_ui STATIC ${ARG_SOURCES})
  set_target_properties(lumora_${folder}_ui PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  lumora_refresh_autogen(lumora_${folder}_ui)
  target_include_directories(lumora_${folder}_ui PUBLIC "${PROJECT_SOURCE_DIR}/src" "${PROJECT_BINARY_DIR}/generated")
  target_link_libraries(lumora_${folder}_ui PUBLIC ${ARG_DEPS} Qt6::Core Qt6::Gui Qt6::Widgets Threads::Threads)
endfunction()

# The test mains set the rest of the environment themselves (sanitizer options through the
# sanitizers' default-option hooks, the suite folders through compile definitions), because a
# list-valued ENVIRONMENT does not survive gtest_discover_tests.
set(LUMORA_TEST_ENV "QT_QPA_PLATFORM=offscreen")

# lumora_program(<target>): a program of the suite. In the sanitizer build it takes the leak
# check's suppressions of the test processes, which start it and read its exit code.
function(lumora_program target)
  if(LUMORA_SANITIZE)
    target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src/app/sanitizer/leak_suppressions.cpp")
  endif()
endfunction()

function(lumora_test name)
  cmake_parse_arguments(ARG "UI;SERIAL" "RESOURCE_LOCK;TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(test_${name} ${ARG_SOURCES} "${PROJECT_SOURCE_DIR}/tests/support/sanitizer_options.cpp"
                 "${PROJECT_SOURCE_DIR}/src/app/sanitizer/leak_suppressions.cpp")
  set_target_properties(test_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(ARG_UI)
    set_target_properties(test_${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(test_${name} PRIVATE lumora_test_main_ui)
  else()
    target_link_libraries(test_${name} PRIVATE lumora_test_main)
  endif()
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS})
  target_include_directories(test_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_compile_definitions(test_${name} PRIVATE
    LUMORA_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  set(props ENVIRONMENT "${LUMORA_TEST_ENV}" TIMEOUT ${ARG_TIMEOUT} LABELS "${name}")
  if(ARG_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(ARG_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# lumora_fuzz(<name> SOURCES ... [DEPS ...]) -> libFuzzer executable fuzz_<name> in <build>/fuzz,
# made only with -DLUMORA_FUZZ=ON (clang); scripts/fuzz.sh builds and runs every one of them.
function(lumora_fuzz name)
  if(NOT LUMORA_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(fuzz_${name} ${ARG_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE lumora_fuzz_support ${ARG_DEPS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(fuzz_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  set_property(GLOBAL APPEND PROPERTY LUMORA_FUZZ_TARGETS fuzz_${name})
endfunction()
