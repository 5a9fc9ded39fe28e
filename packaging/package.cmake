# The installable Debian package (velmar-jxc_<version>_<arch>.deb), made by CPack's DEB generator:
#   cmake --build build --target package     (or scripts/make-package.sh)
# Nothing here runs in the normal build: the install rules and CPack act only for the package.

include(GNUInstallDirs)
set(JXC_PACKAGE_NAME velmar-jxc)
set(JXC_PKG_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(JXC_PKG_BUILD ${CMAKE_BINARY_DIR}/packaging)

# What the program loads at run time without linking it (dpkg-shlibdeps cannot see these).
# A driver or tool the program starts to need at run time is added here, and only here.
set(JXC_RUNTIME_DEPENDS
  libqt6sql6-sqlite      # the QSQLITE driver every account set opens through
  qt6-translations-l10n  # the Chinese texts of Qt's own dialogs
  fonts-noto-cjk         # "Noto Sans CJK SC", the application font
  libqt6sql6-psql        # the QPSQL driver a server account set opens through
  postgresql-client      # pg_dump and pg_restore: backups and restores of a server account set
)
set(JXC_RUNTIME_RECOMMENDS
  xdg-utils              # opens readme.htm and web addresses in the desktop's browser
)

install(TARGETS jxc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Every file under resources/folder ships (a new folder there too); the placeholders that keep empty
# folders in git do not, nor do the empty folders: the program makes report/ and picture/ when it writes there.
file(GLOB_RECURSE JXC_SHIPPED_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources/folder
     ${CMAKE_SOURCE_DIR}/resources/folder/*)
foreach(file ${JXC_SHIPPED_FILES})
  get_filename_component(name ${file} NAME)
  get_filename_component(dir ${file} DIRECTORY)
  if(NOT name STREQUAL ".keep")
    install(FILES ${CMAKE_SOURCE_DIR}/resources/folder/${file} DESTINATION ${CMAKE_INSTALL_DATADIR}/${JXC_PACKAGE_NAME}/${dir})
  endif()
endforeach()
# The manual's pictures and key page are made by the build (help_pictures) into the staged folder.
install(DIRECTORY ${JXC_APP_DIR}/help/img DESTINATION ${CMAKE_INSTALL_DATADIR}/${JXC_PACKAGE_NAME}/help OPTIONAL)
install(FILES ${JXC_APP_DIR}/help/keys.htm DESTINATION ${CMAKE_INSTALL_DATADIR}/${JXC_PACKAGE_NAME}/help OPTIONAL)
install(FILES ${JXC_PKG_DIR}/velmar-jxc.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${JXC_PKG_DIR}/icons/velmar-jxc.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128 256)
  install(FILES ${JXC_PKG_DIR}/icons/velmar-jxc-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME velmar-jxc.png)
endforeach()

# The manual page and the changelog carry the version; both are compressed as Debian wants them.
find_program(JXC_GZIP gzip)
foreach(doc jxc.1 changelog)
  configure_file(${JXC_PKG_DIR}/${doc} ${JXC_PKG_BUILD}/${doc} @ONLY)
  if(JXC_GZIP)
    execute_process(COMMAND ${JXC_GZIP} -9nkf ${JXC_PKG_BUILD}/${doc})
  endif()
endforeach()
install(FILES ${JXC_PKG_BUILD}/jxc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${JXC_PKG_BUILD}/changelog.gz ${JXC_PKG_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${JXC_PACKAGE_NAME})

list(JOIN JXC_RUNTIME_DEPENDS ", " JXC_DEPENDS_TEXT)
list(JOIN JXC_RUNTIME_RECOMMENDS ", " JXC_RECOMMENDS_TEXT)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${JXC_PACKAGE_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Velmar")
set(CPACK_PACKAGE_CONTACT "Velmar <support@velmar.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "purchasing, sales and stock bookkeeping for small businesses")
set(CPACK_PACKAGE_DESCRIPTION
"A desktop program in Chinese that keeps the books of a small trading or
manufacturing business: goods, suppliers and customers, purchase receipts,
sales, returns, production and department documents, stock-takes,
receivables and payables, statistics, printing and backups.
Each user's books are SQLite databases in ~/.local/share/velmar-jxc.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.velmar.example/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${JXC_DEPENDS_TEXT}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${JXC_RECOMMENDS_TEXT}")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
