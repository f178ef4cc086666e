# What `cmake --install` puts under the prefix, and the Debian package CPack
# builds from it: the programs, their desktop entries and icons, the two file
# types, the manual page and the bash completion of gkt.
include(GNUInstallDirs)

install(TARGETS gkt gkt4100-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/gkt.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES desktop/gkt.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME gkt)

set(GKT_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable)
if(GKT_BUILD_GUI)
  install(FILES desktop/gkt4100.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES desktop/icons/application-x-gkt4100-configuration.svg
                desktop/icons/application-x-gkt4100-voice.svg
          DESTINATION ${GKT_ICON_DIR}/mimetypes)

  install(TARGETS ostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES desktop/gkt4100-ostrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES configurator/resources/icons/app.svg DESTINATION ${GKT_ICON_DIR}/apps RENAME gkt4100-ostrel.svg)

  # The voice programmer's window may not be built yet.
  if(TARGET vokalo)
    install(TARGETS vokalo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(FILES desktop/gkt4100-vokalo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES voice/resources/icons/app.svg DESTINATION ${GKT_ICON_DIR}/apps RENAME gkt4100-vokalo.svg)
  endif()
endif()

# The Debian package (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gkt4100)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "GKT4100 programmer suite maintainers <gkt4100@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmers for the GKT4100 GSM security controller")
# The summary above is the first line; CPack indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ostrel edits the controller's configuration (.cnt files) and programs,\nreads and compares it over a serial port; Vokalo does the same for its\nvoice messages (.vce files). gkt does both from the command line, and\ngkt4100-sim simulates a controller on a pseudo-terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt 6 among them) become dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no linked library names them: the platform plugins
# that put a window on the screen (X11; Wayland recommended) and the Russian
# texts of Qt's own dialogs. The SVG loaders come with libqt6svg6, which the
# programs link.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, desktop-file-utils, shared-mime-info, hicolor-icon-theme")
# The menu, file type and icon caches are refreshed by the triggers that
# desktop-file-utils, shared-mime-info and the icon theme declare on their
# folders; no maintainer scripts are needed.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
