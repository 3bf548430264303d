# The Debian package: `cpack -G DEB` in a build folder (scripts/package does it all). The
# dependencies are read from the libraries the program links (dpkg-shlibdeps); the launcher and
# icon reach the menus, and the desktop's own triggers (desktop-file-utils, the icon cache) take
# them in and out, so the package has no maintainer scripts and removes cleanly.
# Installing (and so packaging) takes what is built; it does not build every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere")
set(CPACK_PACKAGE_CONTACT "Quillmere maintainers <maintainers@users.noreply.c-seed-d973e647.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "folder tree, file list and web browser in one window")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillmere joins a folder tree above a file list with an embedded web\n\
browser (WebKitGTK): choosing a file shows it in the browser pane. An\n\
address box takes any address or path, and favourite folders move the\n\
tree. The user interface is Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Japanese font the window asks for first, the translations of the toolkit's dialogs, and
# LibreOffice's converters without their windows, which show office documents as their pages.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-ipafont-gothic, libc-l10n, libreoffice-writer-nogui, libreoffice-calc-nogui, libreoffice-impress-nogui")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# What Debian asks of every package besides the program: its copyright and changelog.
set(QM_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quillmere)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${QM_DOC_DIR})
set(QM_CHANGELOG ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${QM_CHANGELOG}
                   COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/changelog > ${QM_CHANGELOG}
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
add_custom_target(qm_changelog ALL DEPENDS ${QM_CHANGELOG})
install(FILES ${QM_CHANGELOG} DESTINATION ${QM_DOC_DIR})
set(QM_MANUAL ${PROJECT_BINARY_DIR}/quillmere.1.gz)
add_custom_command(OUTPUT ${QM_MANUAL}
                   COMMAND gzip -9n -c ${CMAKE_CURRENT_LIST_DIR}/quillmere.1 > ${QM_MANUAL}
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/quillmere.1)
add_custom_target(qm_manual ALL DEPENDS ${QM_MANUAL})
install(FILES ${QM_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Everything the package holds besides the program.
add_custom_target(qm_package_files DEPENDS qm_changelog qm_manual qm_icons)

include(CPack)
