# The Debian package (cpack -G DEB; scripts/package.sh drives it). It packs what
# `cmake --install` lays out, plus the files Debian asks of every package.

include(GNUInstallDirs)

set(TVN_PACKAGE_MAINTAINER "Tovarin packaging <tovarin@marrel.com.cn>"
    CACHE STRING "Maintainer field of the Debian package")
set(TVN_PACKAGE_HOMEPAGE "http://www.marrel.com.cn" CACHE STRING "The maker's web site")

set(_debian "${CMAKE_CURRENT_LIST_DIR}/debian")
set(_docdir "${CMAKE_INSTALL_DATAROOTDIR}/doc/tovarin")

# Debian wants the copyright file as it is and the changelog compressed without a time stamp.
find_program(TVN_GZIP gzip REQUIRED)
set(_changelog_gz "${PROJECT_BINARY_DIR}/debian/changelog.gz")
add_custom_command(
    OUTPUT "${_changelog_gz}"
    COMMAND ${CMAKE_COMMAND} -E copy "${_debian}/changelog" "${PROJECT_BINARY_DIR}/debian/changelog"
    COMMAND ${TVN_GZIP} -9nf "${PROJECT_BINARY_DIR}/debian/changelog"
    DEPENDS "${_debian}/changelog"
    VERBATIM)
add_custom_target(tvn_package_docs ALL DEPENDS "${_changelog_gz}")
install(FILES "${_debian}/copyright" "${_changelog_gz}" DESTINATION "${_docdir}")

# The installation store keeps the installed version; dpkg keeps an edited copy on upgrade.
configure_file("${_debian}/conffiles.in" "${PROJECT_BINARY_DIR}/debian/conffiles" @ONLY)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovarin)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Marrel")
set(CPACK_PACKAGE_CONTACT "${TVN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${TVN_PACKAGE_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "toolbox for construction work (Chinese user interface)")
# The extended description goes into the control file line by line (at most 80 columns).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Tovarin is a desktop toolbox, free of charge, for people who work in\n"
    "construction. Its user interface is in Chinese.\n"
    "\n"
    "The main window holds a tool box of tiles that start programs and web\n"
    "addresses, a per-project weather log (morning and afternoon weather of\n"
    "every day, year statistics, printing and spreadsheet export), games, a web\n"
    "guide and the maker's contact page. A small news viewer shows the\n"
    "industry's latest news.\n"
    "\n"
    "Each user's data lives in ~/.local/share/Tovarin.")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TVN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TVN_PACKAGE_HOMEPAGE}")
# The libraries the programs link come from dpkg-shlibdeps; without the CJK font every label
# is boxes.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
# Qt's own dialogs in Chinese; the platform plugin of Wayland sessions (Debian's default).
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", qt6-translations-l10n, qt6-wayland")
# The programs the default tiles start, and a browser for the web tiles: apt installs
# recommendations by default.
set(_recommends "")
foreach(_pair IN LISTS TVN_TILE_PROGRAMS)
    string(REGEX REPLACE "^[^=]*=" "" _package "${_pair}")
    list(APPEND _recommends "${_package}")
endforeach()
list(REMOVE_DUPLICATES _recommends)
list(APPEND _recommends "${TVN_WEB_BROWSER_PACKAGE} | www-browser")
list(JOIN _recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
# What the programs load themselves, which dpkg-shlibdeps cannot see, by the library that
# needs it: Qt's SQLite and PostgreSQL drivers (plugins) for the weather log, and OpenSSL's
# libcrypto, libqrencode and libxlsxwriter, each loaded when first needed (a download's
# signature checked, a QR code made, a workbook written).
foreach(_pair IN ITEMS "tvn_moretools=libssl3" "tvn_online=libqrencode4"
        "tvn_report=libxlsxwriter4" "tvn_weather=libqt6sql6-sqlite, libqt6sql6-psql")
    string(REGEX REPLACE "=.*$" "" _target "${_pair}")
    string(REGEX REPLACE "^[^=]*=" "" _packages "${_pair}")
    if(TARGET ${_target})
        string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${_packages}")
    endif()
endforeach()

set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_BINARY_DIR}/debian/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_OUTPUT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackConfig.cmake")
set(CPACK_SOURCE_OUTPUT_CONFIG_FILE "${PROJECT_BINARY_DIR}/CPackSourceConfig.cmake")
include(CPack)
