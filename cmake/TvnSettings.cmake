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

# tvn_load_on_first_use(<target> <pkg-config prefix> <library> <define>): the target uses the
# library's headers (found by pkg_check_modules under <prefix>) and loads the library itself
# with QLibrary when first needed, so the program's start does not. <define> names the file to
# load: the run-time name (libfoo.so.N), never the development link.
function(tvn_load_on_first_use target prefix library define)
    target_include_directories(${target} PRIVATE ${${prefix}_INCLUDE_DIRS})
    find_library(_path NAMES ${library} HINTS ${${prefix}_LIBRARY_DIRS} REQUIRED NO_CACHE)
    file(REAL_PATH "${_path}" _file)
    get_filename_component(_name "${_file}" NAME)
    string(REGEX REPLACE "(\\.so\\.[0-9]+).*$" "\\1" _name "${_name}")
    target_compile_definitions(${target} PRIVATE "${define}=\"${_name}\"")
endfunction()

# tvn_test(<name> SOURCES ... LIBS ... [GUI]): one Qt Test executable registered with CTest.
# Tests that take ten seconds or more here.
set(TVN_LONG_TESTS tst_weatherprojectfile tst_weatherserver tst_mainwindow tst_pgtestserver
    tst_XlsWriter tst_toolpages tst_weatherrecords)

# A test's QObject classes (the test class in its source, which includes "<source>.moc", and
# the helpers of a header given in SOURCES) go through moc without the include paths: they need
# no macro of any header, and following every Qt header made moc cost about a second a test.
function(_tvn_test_moc target)
    set(_out "${CMAKE_CURRENT_BINARY_DIR}/${target}_moc")
    set(_generated)
    foreach(_src IN LISTS ARGN)
        get_filename_component(_path "${_src}" ABSOLUTE)
        get_filename_component(_base "${_src}" NAME_WE)
        file(READ "${_path}" _text)
        if(_src MATCHES "\\.cpp$" AND _text MATCHES "#include \"${_base}\\.moc\"")
            set(_file "${_out}/${_base}.moc")
        elseif(_src MATCHES "\\.cpp$" AND _text MATCHES "Q_OBJECT")
            message(FATAL_ERROR "${_src} declares a QObject: it must end with #include \"${_base}.moc\"")
        elseif(_src MATCHES "\\.h$")
            # Read when CMake configures: a header that gains a QObject configures again.
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_path}")
            if(NOT _text MATCHES "Q_OBJECT")
                continue()
            endif()
            set(_file "${_out}/moc_${_base}.cpp")
        else()
            continue()
        endif()
        add_custom_command(OUTPUT "${_file}"
            COMMAND Qt6::moc -o "${_file}" "${_path}"
            DEPENDS "${_path}" Qt6::moc
            COMMENT "moc ${_src}" VERBATIM)
        list(APPEND _generated "${_file}")
        if(_file MATCHES "\\.moc$")
            set_source_files_properties("${_file}" PROPERTIES HEADER_FILE_ONLY ON)
        else()
            # The helpers' moc is its own object; the test's precompiled header serves it.
            set_source_files_properties("${_file}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    if(_generated)
        target_sources(${target} PRIVATE ${_generated})
        target_include_directories(${target} PRIVATE "${_out}")
    endif()
endfunction()

function(tvn_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE tvn_settings Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    tvn_test_paths(${name} TVN_SYSTEM_DIR "${TVN_SYSTEM_DIR}")
    _tvn_test_moc(${name} ${ARG_SOURCES})
    add_test(NAME ${name} COMMAND ${name})
    # The longest tests start first (ctest runs higher costs first; a new clone has no timings
    # of its own yet), so the suite does not wait for one that started last.
    set(_cost 1)
    if(name IN_LIST TVN_LONG_TESTS)
        set(_cost 100)
    endif()
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1"
        COST ${_cost} TIMEOUT 300 ${ARG_PROPERTIES})
endfunction()

# tvn_test_paths(<test> <NAME> <path> [<NAME> <path> ...]): paths of this build a test reads.
# Each NAME becomes a macro that gives its path as a QString (tests/support/BuildPaths.h). The
# paths are compiled into one small generated source per test, never into the test's own
# objects, so those are the same in every clone and the compiler cache serves any clone.
function(tvn_test_paths target)
    set(_args ${ARGN})
    while(_args)
        list(POP_FRONT _args _name _path)
        set_property(TARGET ${target} APPEND PROPERTY TVN_TEST_PATHS "${_name}")
        set_property(TARGET ${target} PROPERTY TVN_TEST_PATH_${_name} "${_path}")
        target_compile_definitions(${target} PRIVATE "${_name}=TvnBuildPath(\"${_name}\")")
    endwhile()
    get_property(_pending TARGET ${target} PROPERTY TVN_TEST_PATHS_PENDING)
    if(NOT _pending)
        set_property(TARGET ${target} PROPERTY TVN_TEST_PATHS_PENDING ON)
        set(_file "${PROJECT_BINARY_DIR}/testpaths/${target}.cpp")
        target_sources(${target} PRIVATE "${_file}")
        set_source_files_properties("${_file}" PROPERTIES
            GENERATED ON SKIP_AUTOGEN ON SKIP_PRECOMPILE_HEADERS ON)
        cmake_language(EVAL CODE
            "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\" CALL _tvn_write_test_paths ${target})")
    endif()
endfunction()

function(_tvn_write_test_paths target)
    set(_text "// Generated by the build: the paths of this build the test reads.\n#include <cstring>\n\n")
    string(APPEND _text "const char *TvnBuildPathText(const char *name)\n{\n")
    get_property(_names TARGET ${target} PROPERTY TVN_TEST_PATHS)
    list(REMOVE_DUPLICATES _names)
    foreach(_name IN LISTS _names)
        get_property(_path TARGET ${target} PROPERTY TVN_TEST_PATH_${_name})
        string(APPEND _text "    if (std::strcmp(name, \"${_name}\") == 0)\n        return \"${_path}\";\n")
    endforeach()
    string(APPEND _text "    return \"\";\n}\n")
    file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/testpaths/${target}.cpp" CONTENT "${_text}")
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
