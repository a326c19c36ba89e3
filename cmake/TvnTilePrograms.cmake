# The programs the default tiles start (assets/System/ToolsConfig.xml and GamesConfig.xml) and
# the Debian packages that provide them. One list for two uses: the package recommends them,
# and a tile whose program is missing names its package.
set(TVN_TILE_PROGRAMS
    "/usr/bin/gnome-calculator=gnome-calculator"
    "/usr/bin/gnome-text-editor=gnome-text-editor"
    "/usr/games/gnome-mines=gnome-mines"
    "/usr/games/sol=aisleriot"
    "/usr/games/gnome-sudoku=gnome-sudoku"
    "/usr/games/gnome-mahjongg=gnome-mahjongg"
    "/usr/games/gnome-chess=gnome-chess")
# Web tiles need a browser: Debian's own, or any that provides the virtual package.
set(TVN_WEB_BROWSER_PACKAGE "firefox-esr")

# tvn_tile_program_table(<file>): writes the list as C++ initialisers { "program", "package" }.
function(tvn_tile_program_table file)
    set(_rows "")
    foreach(_pair IN LISTS TVN_TILE_PROGRAMS)
        string(REPLACE "=" ";" _parts "${_pair}")
        list(GET _parts 0 _program)
        list(GET _parts 1 _package)
        string(APPEND _rows "    {\"${_program}\", \"${_package}\"},\n")
    endforeach()
    file(CONFIGURE OUTPUT "${file}" CONTENT "// Made by cmake/TvnTilePrograms.cmake.\n${_rows}")
endfunction()
