# What makes a build from a new clone short on a small machine: a compiler cache, a fast linker,
# less debug information and precompiled Qt headers. Every part is optional and only speeds up.

# ccache when installed. The base folder makes a new clone hit what another clone compiled;
# the sloppiness lets objects built against a just-made precompiled header be cached, and the
# inode cache keeps ccache from hashing the ~190 MB precompiled header again for every object;
# the depend mode takes the headers from the compiler's dependency file instead of running the
# preprocessor once more for every object it has not seen.
option(TVN_CCACHE "Compile through ccache when it is installed" ON)
if(TVN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(TVN_CCACHE_PROGRAM ccache)
    if(TVN_CCACHE_PROGRAM)
        set(_launcher ${CMAKE_COMMAND} -E env
            "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
            CCACHE_NOHASHDIR=1
            "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
            CCACHE_INODECACHE=true
            CCACHE_DEPEND=true
            "${TVN_CCACHE_PROGRAM}")
        set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
        set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
    endif()
endif()

# mold, else lld, when the compiler can use it: linking some hundred Qt programs.
option(TVN_FAST_LINKER "Link with mold or lld when available" ON)
if(TVN_FAST_LINKER AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
        AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fuse-ld=")
    include(CheckCXXSourceCompiles)
    foreach(_ld mold lld)
        find_program(TVN_LINKER_${_ld} NAMES ${_ld} ld.${_ld})
        if(NOT TVN_LINKER_${_ld})
            continue()
        endif()
        set(CMAKE_REQUIRED_LINK_OPTIONS "-fuse-ld=${_ld}")
        check_cxx_source_compiles("int main() { return 0; }" TVN_LINKER_${_ld}_WORKS)
        unset(CMAKE_REQUIRED_LINK_OPTIONS)
        if(TVN_LINKER_${_ld}_WORKS)
            add_link_options("-fuse-ld=${_ld}")
            break()
        endif()
    endforeach()
endif()

# Line tables are what a Debug build needs for stack traces and a debugger's steps; full
# variable information doubles the compile time of Qt-heavy files.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options($<$<CONFIG:Debug>:-g1>)
endif()

# Unity builds: a few sources of a library or program compiled as one file, so the Qt headers
# and the templates they share are compiled once per batch. A source whose file-local names
# clash with another's is kept out with SKIP_UNITY_BUILD_INCLUSION where its target is declared.
# The batch files name their sources relative to the clone (CMake's own name them by absolute
# path), so a new clone anywhere hits what ccache holds from another.
option(TVN_UNITY "Compile the sources of each target in batches" ON)
set(TVN_UNITY_BATCH 8)

# Precompiled Qt headers, one set per layer (Core for the logic libraries, Widgets for the
# windows, each also with Qt Test for the tests), each built once and reused by every library
# and program of that layer (Qt makes them all position independent, so one header serves both
# kinds). GCC only: clang refuses a header built with other macro definitions.
option(TVN_PCH "Precompile the Qt headers the targets share (GCC)" ON)
set(TVN_PCH_ACTIVE OFF)
if(TVN_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(TVN_PCH_ACTIVE ON)
endif()

function(_tvn_pch_anchors)
    # The header is named by a path-free name from an include folder, so the generated
    # cmake_pch.hxx reads the same in every clone.
    set(_dir "${PROJECT_SOURCE_DIR}/cmake/pch")
    target_include_directories(tvn_settings INTERFACE "${_dir}")
    foreach(_layer core gui coretest guitest)
        if(_layer MATCHES "^core")
            set(_qt Qt6::Core)
        else()
            set(_qt Qt6::Widgets)
        endif()
        if(_layer MATCHES "test$")
            list(APPEND _qt Qt6::Test)
        endif()
        add_library(tvn_pch_${_layer} STATIC "${_dir}/anchor.cpp")
        target_link_libraries(tvn_pch_${_layer} PRIVATE tvn_settings ${_qt})
        target_precompile_headers(tvn_pch_${_layer} PRIVATE "<tvn_pch_${_layer}.h>")
        set_target_properties(tvn_pch_${_layer} PROPERTIES AUTOMOC OFF EXCLUDE_FROM_ALL ON)
    endforeach()
endfunction()

# Replaces the C++ sources of a target by batch files of TVN_UNITY_BATCH sources each.
function(_tvn_unity target)
    get_target_property(_dir ${target} SOURCE_DIR)
    get_target_property(_sources ${target} SOURCES)
    set(_batchable "")
    set(_shared OFF)
    foreach(_source IN LISTS _sources)
        if(NOT _source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(_source "${_source}" ABSOLUTE BASE_DIR "${_dir}")
        get_source_file_property(_skip "${_source}" DIRECTORY "${_dir}" SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(_generated "${_source}" DIRECTORY "${_dir}" GENERATED)
        file(RELATIVE_PATH _relative "${PROJECT_SOURCE_DIR}" "${_source}")
        string(FIND "${_source}" "${PROJECT_BINARY_DIR}/" _in_build)
        if(_skip OR _generated OR _in_build EQUAL 0 OR _relative MATCHES "^\\.\\.")
            continue()
        endif()
        # A source another target has batched already is compiled by no one else.
        get_source_file_property(_taken "${_source}" DIRECTORY "${_dir}" HEADER_FILE_ONLY)
        if(_taken)
            set(_shared ON)
        endif()
        list(APPEND _batchable "${_relative}")
    endforeach()
    list(LENGTH _batchable _count)
    if(_count LESS 2 AND NOT _shared)
        return()
    endif()
    set(_index 0)
    while(_batchable)
        set(_text "// Generated by the build: one batch of ${target}'s sources.\n")
        set(_batch "")
        foreach(_n RANGE 1 ${TVN_UNITY_BATCH})
            if(NOT _batchable)
                break()
            endif()
            list(POP_FRONT _batchable _relative)
            string(APPEND _text "#include \"${_relative}\"\n")
            list(APPEND _batch "${PROJECT_SOURCE_DIR}/${_relative}")
        endforeach()
        set(_file "${PROJECT_BINARY_DIR}/unity/${target}_${_index}.cpp")
        set(_old "")
        if(EXISTS "${_file}")
            file(READ "${_file}" _old)
        endif()
        if(NOT _old STREQUAL _text)
            file(WRITE "${_file}" "${_text}")
        endif()
        set_source_files_properties(${_batch} DIRECTORY "${_dir}" PROPERTIES HEADER_FILE_ONLY ON)
        set_source_files_properties("${_file}" DIRECTORY "${_dir}" PROPERTIES
            INCLUDE_DIRECTORIES "${PROJECT_SOURCE_DIR}" SKIP_AUTOGEN ON)
        target_sources(${target} PRIVATE "${_file}")
        math(EXPR _index "${_index} + 1")
    endwhile()
endfunction()

# tvn_speed_up_all(): every C++ library and program of the project is compiled in batches
# and reuses the precompiled headers of its layer. Called at the end of the top folder, when
# every source and link is known.
function(tvn_speed_up_all)
    if(TVN_PCH_ACTIVE)
        _tvn_pch_anchors()
    endif()
    set(_dirs "${PROJECT_SOURCE_DIR}")
    while(_dirs)
        list(POP_FRONT _dirs _dir)
        get_property(_sub DIRECTORY "${_dir}" PROPERTY SUBDIRECTORIES)
        list(APPEND _dirs ${_sub})
        get_property(_targets DIRECTORY "${_dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(_target IN LISTS _targets)
            get_target_property(_type ${_target} TYPE)
            if(_target MATCHES "^tvn_pch_"
                    OR NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
                continue()
            endif()
            if(TVN_UNITY)
                _tvn_unity(${_target})
            endif()
            if(TVN_PCH_ACTIVE)
                _tvn_apply_pch(${_target})
            endif()
        endforeach()
    endwhile()
endfunction()

function(_tvn_apply_pch target)
    get_target_property(_off ${target} DISABLE_PRECOMPILE_HEADERS)
    get_target_property(_sources ${target} SOURCES)
    if(_off OR NOT _sources MATCHES "\\.(cpp|cc|cxx)(;|$)")
        return()
    endif()
    _tvn_link_closure(${target} _closure)
    if(NOT "Qt6::Core" IN_LIST _closure AND NOT "Qt::Core" IN_LIST _closure)
        return()
    endif()
    set(_layer core)
    if("Qt6::Widgets" IN_LIST _closure OR "Qt::Widgets" IN_LIST _closure)
        set(_layer gui)
    endif()
    if("Qt6::Test" IN_LIST _closure OR "Qt::Test" IN_LIST _closure)
        string(APPEND _layer test)
    endif()
    target_precompile_headers(${target} REUSE_FROM tvn_pch_${_layer})
endfunction()
