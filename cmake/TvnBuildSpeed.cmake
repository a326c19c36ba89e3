# What makes a build from a new clone short on a small machine: a compiler cache, a fast linker,
# less debug information and precompiled Qt headers. Every part is optional and only speeds up.

# ccache when installed. The base folder makes a new clone hit what another clone compiled;
# the sloppiness lets objects built against a just-made precompiled header be cached.
option(TVN_CCACHE "Compile through ccache when it is installed" ON)
if(TVN_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(TVN_CCACHE_PROGRAM ccache)
    if(TVN_CCACHE_PROGRAM)
        set(_launcher ${CMAKE_COMMAND} -E env
            "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
            CCACHE_NOHASHDIR=1
            "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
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

# Unity builds: a few sources of a target compiled as one file, so the Qt headers and the
# templates they share are compiled once per batch. A source whose file-local names clash with
# another's is kept out with SKIP_UNITY_BUILD_INCLUSION where its target is declared.
option(TVN_UNITY "Compile the sources of each target in batches" ON)
if(TVN_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# Precompiled Qt headers, one set per layer (Core for the logic libraries, Widgets for the
# windows), each built once and reused by every library and program of that layer (Qt makes
# them all position independent, so one header serves both kinds). GCC only: clang refuses a
# header built with other macro definitions, and every test target has its own.
option(TVN_PCH "Precompile the Qt headers the targets share (GCC)" ON)
set(TVN_PCH_ACTIVE OFF)
if(TVN_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(TVN_PCH_ACTIVE ON)
endif()

function(_tvn_pch_anchors)
    set(_dir "${PROJECT_SOURCE_DIR}/cmake/pch")
    foreach(_layer core gui)
        if(_layer STREQUAL "core")
            set(_qt Qt6::Core)
        else()
            set(_qt Qt6::Widgets)
        endif()
        add_library(tvn_pch_${_layer} STATIC "${_dir}/anchor.cpp")
        target_link_libraries(tvn_pch_${_layer} PRIVATE tvn_settings ${_qt})
        target_precompile_headers(tvn_pch_${_layer} PRIVATE "${_dir}/tvn_pch_${_layer}.h")
        set_target_properties(tvn_pch_${_layer} PROPERTIES
            AUTOMOC OFF EXCLUDE_FROM_ALL ON UNITY_BUILD OFF)
    endforeach()
endfunction()

# tvn_precompile_all(): every C++ library and program of the project reuses the precompiled
# headers of its layer and kind. Called at the end of the top folder, when every link is known.
function(tvn_precompile_all)
    if(NOT TVN_PCH_ACTIVE)
        return()
    endif()
    _tvn_pch_anchors()
    set(_dirs "${PROJECT_SOURCE_DIR}")
    while(_dirs)
        list(POP_FRONT _dirs _dir)
        get_property(_sub DIRECTORY "${_dir}" PROPERTY SUBDIRECTORIES)
        list(APPEND _dirs ${_sub})
        get_property(_targets DIRECTORY "${_dir}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(_target IN LISTS _targets)
            if(NOT _target MATCHES "^tvn_pch_")
                _tvn_apply_pch(${_target})
            endif()
        endforeach()
    endwhile()
endfunction()

function(_tvn_apply_pch target)
    get_target_property(_type ${target} TYPE)
    if(NOT _type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
        return()
    endif()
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
    target_precompile_headers(${target} REUSE_FROM tvn_pch_${_layer})
endfunction()
