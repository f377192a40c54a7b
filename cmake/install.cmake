# What `cmake --install` puts where (the GNU folders under the prefix), and the
# Debian package `make package` builds from the same install
# (build/quillet_<version>_amd64.deb).
include(GNUInstallDirs)

set(QUILLET_APP_ID com.quillet.app)
set(QUILLET_MAINTAINER "The Quillet developers <maintainers@quillet.app>")
set(QUILLET_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(QUILLET_STAGED ${CMAKE_BINARY_DIR}/install-files)

install(TARGETS quillet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QUILLET_PACKAGING}/linux/${QUILLET_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${QUILLET_PACKAGING}/linux/${QUILLET_APP_ID}.metainfo.xml.in ${QUILLET_STAGED}/${QUILLET_APP_ID}.metainfo.xml @ONLY)
install(FILES ${QUILLET_STAGED}/${QUILLET_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon theme's sizes, drawn from the one SVG at build time.
find_program(QUILLET_RSVG_CONVERT rsvg-convert REQUIRED)
set(QUILLET_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/quillet.svg)
install(FILES ${QUILLET_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${QUILLET_APP_ID}.svg)
set(QUILLET_ICON_PNGS)
foreach(size 16 22 24 32 48 64 128 256)
  set(png ${QUILLET_STAGED}/icons/${size}x${size}/${QUILLET_APP_ID}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUILLET_STAGED}/icons/${size}x${size}
    COMMAND ${QUILLET_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${QUILLET_ICON_SVG}
    DEPENDS ${QUILLET_ICON_SVG}
    VERBATIM)
  list(APPEND QUILLET_ICON_PNGS ${png})
  install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page, the licence and the Debian changelog, compressed as Debian keeps them.
execute_process(COMMAND date --utc --rfc-email --date ${QUILLET_RELEASE_DATE}
  OUTPUT_VARIABLE QUILLET_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${QUILLET_PACKAGING}/linux/quillet.1.in ${QUILLET_STAGED}/quillet.1 @ONLY)
configure_file(${QUILLET_PACKAGING}/debian/changelog.in ${QUILLET_STAGED}/changelog @ONLY)
set(QUILLET_COMPRESSED)
foreach(file quillet.1 changelog)
  add_custom_command(
    OUTPUT ${QUILLET_STAGED}/${file}.gz
    COMMAND gzip --best --no-name --force --keep ${QUILLET_STAGED}/${file}
    DEPENDS ${QUILLET_STAGED}/${file}
    VERBATIM)
  list(APPEND QUILLET_COMPRESSED ${QUILLET_STAGED}/${file}.gz)
endforeach()
install(FILES ${QUILLET_STAGED}/quillet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QUILLET_STAGED}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The licence in Debian's copyright format: its terms as one indented field.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE QUILLET_LICENSE)
string(FIND "${QUILLET_LICENSE}" "Permission is hereby granted" terms_start)
string(SUBSTRING "${QUILLET_LICENSE}" ${terms_start} -1 terms)
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
set(QUILLET_LICENSE_PARAGRAPHS " ${terms}")
configure_file(${QUILLET_PACKAGING}/debian/copyright.in ${QUILLET_STAGED}/copyright @ONLY)
install(FILES ${QUILLET_STAGED}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

add_custom_target(quillet_install_files ALL DEPENDS ${QUILLET_ICON_PNGS} ${QUILLET_COMPRESSED})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillet)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUILLET_MAINTAINER}")
set(CPACK_PACKAGE_VENDOR "The Quillet developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "screen annotation: draw on your screen, live")
set(CPACK_PACKAGE_DESCRIPTION "Quillet lays a transparent, always-on-top layer over one monitor on which
you draw while you present, teach or share your screen: pen and highlighter
ink, a fading laser pointer, shapes, text, stamps, an eraser, selection and
undo, with a floating toolbar, a settings window, a tray icon and
system-wide hotkeys.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://quillet.app)
# The dependencies come from the libraries the executable links (dpkg-shlibdeps;
# the web engine's symbols bring its helper process), plus the one piece Qt
# loads at run time and no link shows: the SVG plugin for the window icon.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
include(CPack)
