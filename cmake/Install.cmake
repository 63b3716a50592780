# What `cmake --install` puts where, and the Debian package `cpack -G DEB` makes of it.

set(ITEMSMITH_APP_ID org.itemsmith.Itemsmith)

install(TARGETS itemsmith RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/${ITEMSMITH_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${ITEMSMITH_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES data/${ITEMSMITH_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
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
