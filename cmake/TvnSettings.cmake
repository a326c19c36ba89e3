# Shared compile settings for every target of the project.
add_library(tvn_settings INTERFACE)
target_compile_features(tvn_settings INTERFACE cxx_std_20)
target_compile_options(tvn_settings INTERFACE
    $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra>)
target_compile_definitions(tvn_settings INTERFACE QT_DISABLE_DEPRECATED_BEFORE=0x060000)
target_include_directories(tvn_settings INTERFACE "${PROJECT_SOURCE_DIR}/src")

# tvn_sources(<out> <folder>): every header and source of one folder (relative to the calling
# folder), with only this system's variant of the *_linux / *_windows files.
function(tvn_sources out folder)
    get_filename_component(_dir "${folder}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(GLOB _sources CONFIGURE_DEPENDS "${_dir}/*.cpp" "${_dir}/*.h")
    if(WIN32)
        list(FILTER _sources EXCLUDE REGEX "_linux\\.cpp$")
    else()
        list(FILTER _sources EXCLUDE REGEX "_windows\\.cpp$")
    endif()
    set(${out} ${_sources} PARENT_SCOPE)
endfunction()

# tvn_library(<name> [FOLDER <dir>] [EXCLUDE <file>...] [LIBS ...]): one static library from
# every source of one folder (the calling folder when none is named). One folder holds one
# library, so a file's folder tells which library and which layer it belongs to.
function(tvn_library name)
    cmake_parse_arguments(ARG "" "FOLDER" "EXCLUDE;LIBS" ${ARGN})
    if(NOT ARG_FOLDER)
        set(ARG_FOLDER ".")
    endif()
    tvn_sources(_sources "${ARG_FOLDER}")
    foreach(_file IN LISTS ARG_EXCLUDE)
        get_filename_component(_file "${ARG_FOLDER}/${_file}" ABSOLUTE
            BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
        list(REMOVE_ITEM _sources "${_file}")
    endforeach()
    add_library(${name} STATIC ${_sources})
    target_link_libraries(${name} PUBLIC tvn_settings ${ARG_LIBS})
endfunction()

# tvn_test(<name> SOURCES ... LIBS ... [GUI]): one Qt Test executable registered with CTest.
function(tvn_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tvn_settings Qt6::Test ${ARG_LIBS})
    # A unity build includes the test's source into a generated file, where GCC takes the test
    # class's file-local helper types for a header's.
    target_compile_options(${name} PRIVATE
        $<$<AND:$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
    target_compile_definitions(${name} PRIVATE TVN_SYSTEM_DIR="${TVN_SYSTEM_DIR}")
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/data")
        target_compile_definitions(${name} PRIVATE TVN_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
    endif()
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

# tvn_forbid_links(<target> <lib>...): stops the configure step when the target reaches one of
# the libraries through its link closure, so a logic layer cannot grow a widget dependency.
# Checked once the whole project is read, so links added later count too.
function(tvn_forbid_links target)
    # The arguments are spelled into the call now: a deferred call expands variables late.
    string(JOIN " " _libs ${ARGN})
    cmake_language(EVAL CODE
        "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _tvn_check_links ${target} ${_libs})")
endfunction()

# _tvn_link_closure(<target> <out>): every target and library name the target reaches through
# its links, itself first.
function(_tvn_link_closure target out)
    set(_seen "")
    set(_queue ${target})
    while(_queue)
        list(POP_FRONT _queue _item)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" _item "${_item}")
        if(_item IN_LIST _seen)
            continue()
        endif()
        list(APPEND _seen ${_item})
        if(NOT TARGET ${_item})
            continue()
        endif()
        get_target_property(_aliased ${_item} ALIASED_TARGET)
        if(_aliased)
            list(APPEND _queue ${_aliased})
        endif()
        get_target_property(_type ${_item} TYPE)
        if(NOT _type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(_direct ${_item} LINK_LIBRARIES)
            if(_direct)
                list(APPEND _queue ${_direct})
            endif()
        endif()
        get_target_property(_iface ${_item} INTERFACE_LINK_LIBRARIES)
        if(_iface)
            list(APPEND _queue ${_iface})
        endif()
    endwhile()
    set(${out} ${_seen} PARENT_SCOPE)
endfunction()

function(_tvn_check_links target)
    _tvn_link_closure(${target} _closure)
    foreach(_lib IN LISTS _closure)
        foreach(_bad IN LISTS ARGN)
            if(_lib STREQUAL _bad OR _lib STREQUAL "Qt::${_bad}")
                message(FATAL_ERROR "${target} must not link ${_bad}")
            endif()
        endforeach()
    endforeach()
endfunction()
