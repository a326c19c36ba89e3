# Shared compile settings for every target of the project.
add_library(tvn_settings INTERFACE)
target_compile_features(tvn_settings INTERFACE cxx_std_20)
target_compile_options(tvn_settings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra>)
target_compile_definitions(tvn_settings INTERFACE QT_DISABLE_DEPRECATED_BEFORE=0x060000)
target_include_directories(tvn_settings INTERFACE "${PROJECT_SOURCE_DIR}/src")

# tvn_library(<name> [LIBS ...]): one static library from the sources of the calling folder.
function(tvn_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    add_library(${name} STATIC ${_sources})
    target_link_libraries(${name} PUBLIC tvn_settings ${ARG_LIBS})
endfunction()

# tvn_test(<name> SOURCES ... LIBS ... [GUI]): one Qt Test executable registered with CTest.
function(tvn_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tvn_settings Qt6::Test ${ARG_LIBS})
    target_compile_definitions(${name} PRIVATE
        TVN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        TVN_SYSTEM_DIR="${TVN_SYSTEM_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1"
        TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()

# tvn_tests_in_folder(LIBS ... [EXCLUDE tst_name ...]): one test per tst_*.cpp file of the
# calling folder; excluded ones are declared by the folder itself.
function(tvn_tests_in_folder)
    cmake_parse_arguments(ARG "" "" "LIBS;EXCLUDE" ${ARGN})
    file(GLOB _tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(_src IN LISTS _tests)
        get_filename_component(_name "${_src}" NAME_WE)
        if(_name IN_LIST ARG_EXCLUDE)
            continue()
        endif()
        tvn_test(${_name} SOURCES "${_src}" LIBS ${ARG_LIBS})
    endforeach()
endfunction()
