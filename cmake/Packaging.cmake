# The Debian package, built from the install rules: `cpack -G DEB` in the
# build folder (scripts/package.sh does it and checks the result).
set(CPACK_PACKAGE_NAME vendaro2)
set(CPACK_PACKAGE_VENDOR "Tatrasoft")
set(CPACK_PACKAGE_CONTACT "Tatrasoft <vendaro@tatra.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "creates autorun.inf files for CDs, DVDs and USB disks")
set(CPACK_PACKAGE_DESCRIPTION
    "Vendaro 2 writes the autorun.inf file that Windows reads from the root of a\n"
    "CD, DVD or USB disk: the program to start, the medium's icon and name, the\n"
    "AutoPlay text and an extra context-menu entry. The interface is in Slovak.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://www.tatra.example/programs")
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from the executable's own links; the fonts the windows
# were drawn for and Qt's Slovak texts (file dialogs, the editor's menu) are
# read at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${VENDARO_RUNTIME_PACKAGES}")

# The package's copyright (in Debian's machine-readable format) and its
# changelog, compressed as Debian keeps it (no name or time in the header, so
# that the same text gives the same file).
set(vendaro_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_PACKAGE_NAME})
set(vendaro_changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${vendaro_changelog_gz}
    COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/assets/debian/changelog > ${vendaro_changelog_gz}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets/debian/changelog VERBATIM)
add_custom_target(vendaro_changelog ALL DEPENDS ${vendaro_changelog_gz})
install(FILES assets/debian/copyright ${vendaro_changelog_gz} DESTINATION ${vendaro_doc_dir})

include(CPack)
