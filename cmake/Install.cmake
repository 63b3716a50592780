# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it.

set(ITEMSMITH_APP_ID org.itemsmith.Itemsmith)

install(TARGETS itemsmith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/${ITEMSMITH_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${ITEMSMITH_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/${ITEMSMITH_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The manual page, compressed as Debian ships manual pages (gzip -9n: the same bytes on
# every build).
set(manual_page ${CMAKE_CURRENT_SOURCE_DIR}/docs/itemsmith.1)
find_program(ITEMSMITH_GZIP gzip)
if(ITEMSMITH_GZIP)
  set(manual_page_gz ${CMAKE_CURRENT_BINARY_DIR}/itemsmith.1.gz)
  add_custom_command(OUTPUT ${manual_page_gz}
    COMMAND sh -c [["$0" -9 -n -c "$1" > "$2"]] ${ITEMSMITH_GZIP} ${manual_page} ${manual_page_gz}
    DEPENDS ${manual_page}
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(manual_page ALL DEPENDS ${manual_page_gz})
  install(FILES ${manual_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
if(ITEMSMITH_CAPTION_FONT)
  install(FILES data/caption-font-copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME itemsmith)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "From one item form itemsmith writes an entry for the server's YAML item database and a record for the client's Lua item-information table, and appends both to their files.")
set(CPACK_PACKAGE_CONTACT "itemsmith developers <itemsmith@localhost>")
# The package installs where the program was configured for, so the installed tool
# recognises its own bin folder (configure with -DCMAKE_INSTALL_PREFIX=/usr for a .deb).
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Added to what dpkg-shlibdeps finds: Qt loads its window-system plugins at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-wqy-microhei | fonts-noto-cjk")
include(CPack)
