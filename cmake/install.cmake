# What `cmake --install` puts under the prefix, and the Debian package CPack
# builds from it: the programs, their desktop entries, icons and AppStream
# metainfo, the two file types, the manual pages (gzipped), the bash
# completion of gkt, and the package's documents (copyright, changelog,
# README.Debian).
include(GNUInstallDirs)

# The package's version grows with every commit, so that a package built from
# a later commit installs over an earlier one: 1.4.1+git<commits>.<hash>.
# Without a git history it is the project's version alone.
set(GKT_PACKAGE_VERSION ${PROJECT_VERSION})
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE gkt_commits OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE gkt_git_count ERROR_QUIET)
  execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --short=7 HEAD WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE gkt_hash OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE gkt_git_hash ERROR_QUIET)
  if(gkt_git_count EQUAL 0 AND gkt_git_hash EQUAL 0)
    set(GKT_PACKAGE_VERSION ${PROJECT_VERSION}+git${gkt_commits}.${gkt_hash})
  endif()
endif()

# The Maintainer, as Debian's own tools take it: DEBFULLNAME and DEBEMAIL
# (DEBEMAIL may also be "Name <address>"). Without them a placeholder that
# lintian refuses (scripts/package says so).
set(GKT_MAINTAINER "GKT4100 programmer suite maintainers <gkt4100@localhost>")
if(NOT "$ENV{DEBEMAIL}" STREQUAL "")
  if("$ENV{DEBEMAIL}" MATCHES "^(.+) <(.+)>$")
    set(GKT_MAINTAINER "$ENV{DEBEMAIL}")
  elseif(NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(GKT_MAINTAINER "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
endif()

# The manual pages and the changelog, gzipped as Debian wants them (-9n: no
# name or time stamp, so that two builds give the same bytes).
set(gkt_doc_out ${CMAKE_BINARY_DIR}/package)
file(MAKE_DIRECTORY ${gkt_doc_out})
execute_process(COMMAND python3 ${PROJECT_SOURCE_DIR}/scripts/debian-changelog ${PROJECT_NAME}
                        ${GKT_PACKAGE_VERSION} ${GKT_MAINTAINER} ${gkt_doc_out}/changelog
                WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
set(gkt_gzipped)
foreach(doc docs/gkt.1 docs/gkt4100-sim.1 docs/ostrel.1 docs/vokalo.1 ${gkt_doc_out}/changelog)
  get_filename_component(name ${doc} NAME)
  if(NOT IS_ABSOLUTE ${doc})
    set(doc ${PROJECT_SOURCE_DIR}/${doc})
  endif()
  add_custom_command(OUTPUT ${gkt_doc_out}/${name}.gz COMMAND gzip -9nc ${doc} > ${gkt_doc_out}/${name}.gz
                     DEPENDS ${doc} VERBATIM)
  list(APPEND gkt_gzipped ${gkt_doc_out}/${name}.gz)
endforeach()
add_custom_target(gkt_docs ALL DEPENDS ${gkt_gzipped})

install(TARGETS gkt gkt4100-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${gkt_doc_out}/gkt.1.gz ${gkt_doc_out}/gkt4100-sim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright packaging/README.Debian ${gkt_doc_out}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES desktop/gkt.bash-completion DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME gkt)

set(GKT_ICON_DIR ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable)
if(GKT_BUILD_GUI)
  install(FILES desktop/gkt4100.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  install(FILES desktop/icons/application-x-gkt4100-configuration.svg
                desktop/icons/application-x-gkt4100-voice.svg
          DESTINATION ${GKT_ICON_DIR}/mimetypes)

  install(TARGETS ostrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${gkt_doc_out}/ostrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES desktop/gkt4100-ostrel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES desktop/gkt4100.programmer.ostrel.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES configurator/resources/icons/app.svg DESTINATION ${GKT_ICON_DIR}/apps RENAME gkt4100-ostrel.svg)

  # The voice programmer's window may not be built yet.
  if(TARGET vokalo)
    install(TARGETS vokalo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Its sound module, in a private folder (no SONAME: nothing links it; the
    # program loads it by path, relative to its own, when sound is first used).
    install(TARGETS vokalo-audio LIBRARY DESTINATION ${VOKALO_SOUND_MODULE_DIR})
    install(FILES ${gkt_doc_out}/vokalo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES desktop/gkt4100-vokalo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES desktop/gkt4100.programmer.vokalo.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
    install(FILES voice/resources/icons/app.svg DESTINATION ${GKT_ICON_DIR}/apps RENAME gkt4100-vokalo.svg)
  endif()
endif()

# A stripped install (the package) keeps no .comment section, the compiler's
# notes, as Debian's own packages do.
install(CODE "set(gkt_objcopy \"${CMAKE_OBJCOPY}\")")
install(CODE "set(gkt_module_dir \"${VOKALO_SOUND_MODULE_DIR}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program bin/ostrel bin/vokalo bin/gkt bin/gkt4100-sim ${gkt_module_dir}/vokalo-audio.so)
      set(file "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${program}")
      if(EXISTS "${file}")
        execute_process(COMMAND "${gkt_objcopy}" --remove-section=.comment "${file}" COMMAND_ERROR_IS_FATAL ANY)
      endif()
    endforeach()
  endif()
]])

# The Debian package (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME gkt4100)
set(CPACK_PACKAGE_VERSION ${GKT_PACKAGE_VERSION})
set(CPACK_PACKAGE_CONTACT "${GKT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmers for the GKT4100 GSM security controller")
# The summary above is the first line; CPack indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ostrel edits the controller's configuration (.cnt files) and programs,\nreads and compares it over a serial port; Vokalo does the same for its\nvoice messages (.vce files). gkt does both from the command line, and\ngkt4100-sim simulates a controller on a pseudo-terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link (Qt 6 among them) become dependencies.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no linked library names them: the Russian texts of
# Qt's own dialogs, the speech synthesis library that Vokalo and gkt load
# when speech is first asked for (it brings the voices), and the sound file
# libraries they load when a file is first converted (each at the version its
# shlibs file gives). The X11 platform plugin comes with libqt6gui6 and the SVG
# loaders with libqt6svg6, which the programs link; Wayland is recommended.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, libespeak-ng1 (>= 1.51+dfsg), libsndfile1 (>= 1.2.0), libmpg123-0 (>= 1.31.2)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, desktop-file-utils, shared-mime-info, hicolor-icon-theme")
# The menu, file type and icon caches are refreshed by the triggers that
# desktop-file-utils, shared-mime-info and the icon theme declare on their
# folders; no maintainer scripts are needed.
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
