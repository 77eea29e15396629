# Install rules and the Debian package: the two programs, the desktop entry,
# the icons, the AppStream metadata, the manual pages and the documentation,
# where a Debian desktop program keeps them (GNUInstallDirs). Included from the
# top-level CMakeLists.txt once the programs are defined.
#
#   cmake --install build --prefix /usr            (DESTDIR=... for staging)
#   cpack --config build/CPackConfig.cmake -G DEB  (corvella_VERSION_ARCH.deb)

# The date of this version, for the manual pages and the release notes.
set(CORVELLA_RELEASE_DATE "2026-12-12")
set(CORVELLA_APP_ID "com.tarnwick.corvella")

set(CORVELLA_DESKTOP_FILE ${PROJECT_SOURCE_DIR}/resources/desktop/${CORVELLA_APP_ID}.desktop)
set(CORVELLA_METAINFO_FILE ${PROJECT_BINARY_DIR}/desktop/${CORVELLA_APP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/${CORVELLA_APP_ID}.metainfo.xml.in
  ${CORVELLA_METAINFO_FILE} @ONLY)

# The manual pages, installed compressed (gzip -n: no name or time inside, so
# the same page gives the same bytes). Building the reader builds them.
set(CORVELLA_MAN_PAGES)
set(CORVELLA_MAN_PAGES_GZ)
foreach(page corvella.1 corvella-course.1)
  set(man ${PROJECT_BINARY_DIR}/man/${page})
  configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.in ${man} @ONLY)
  add_custom_command(OUTPUT ${man}.gz
    COMMAND gzip -9nkf ${man}
    DEPENDS ${man}
    VERBATIM)
  list(APPEND CORVELLA_MAN_PAGES ${man})
  list(APPEND CORVELLA_MAN_PAGES_GZ ${man}.gz)
endforeach()
add_custom_target(corvella_man_pages ALL DEPENDS ${CORVELLA_MAN_PAGES_GZ})
add_dependencies(corvella corvella_man_pages)

install(TARGETS corvella corvella-course RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CORVELLA_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CORVELLA_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/hicolor/${size}x${size}/apps/corvella.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CORVELLA_MAN_PAGES_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/doc/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package. Its dependencies come from the shared libraries the
# programs link (dpkg-shlibdeps); the files are owned by root whoever builds.
set(CPACK_PACKAGE_NAME corvella)
set(CPACK_PACKAGE_VENDOR "Tarnwick")
set(CPACK_PACKAGE_CONTACT "Corvella developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for a year-long course of daily Hebrew lessons")
set(CPACK_PACKAGE_DESCRIPTION
  "Corvella shows the day's lesson of a course of 245 lessons of pointed Hebrew\n"
  "text, chosen by the Hebrew calendar, pages and scrolls through it and keeps\n"
  "bookmarks. It behaves like a program on a 240 x 320 handheld, shown in a\n"
  "desktop window, and can run without a window from an automation script.\n"
  "The course compiler corvella-course builds courses from plain text.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Hebrew fonts the lessons are drawn with are found through fontconfig at
# run time, so no library names them; the browser opener likewise.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, culmus")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
