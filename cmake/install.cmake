# The installed layout, the build tree's copy of it, and the Debian package.
#   bin/                       sugarloop, sugarloop-sim, sugarloop-levels
#   share/sugarloop/           levels/, ads_config.json, remote_config.json (the programs look
#                              for it at ../share/sugarloop from their own directory)
#   share/applications/        sugarloop.desktop
#   share/icons/hicolor/       the icon, 48, 128 and 256 px and scalable
#   share/man/man6/            a page for each program
#   share/doc/sugarloop/       copyright (LICENSE)
set(SUGARLOOP_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/sugarloop)
set(PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# In the build tree the programs find the content at the same place, through a relative link to
# content/ (a checkout moved as a whole keeps working).
set(build_share ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_DATADIR})
file(MAKE_DIRECTORY ${build_share})
file(RELATIVE_PATH content_from_share ${build_share} ${PROJECT_SOURCE_DIR}/content)
if(NOT EXISTS ${build_share}/sugarloop)
  file(CREATE_LINK ${content_from_share} ${build_share}/sugarloop SYMBOLIC)
endif()

install(TARGETS ${SUGARLOOP_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/content/levels DESTINATION ${SUGARLOOP_DATA_DESTINATION}
        FILES_MATCHING PATTERN "*.json")
install(FILES ${PROJECT_SOURCE_DIR}/content/ads_config.json
              ${PROJECT_SOURCE_DIR}/content/remote_config.json
        DESTINATION ${SUGARLOOP_DATA_DESTINATION})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)

# Man pages, compressed as Debian keeps them.
set(man_pages)
foreach(program sugarloop sugarloop-sim sugarloop-levels)
  set(page ${CMAKE_BINARY_DIR}/man/${program}.6.gz)
  add_custom_command(OUTPUT ${page}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
                     COMMAND gzip -9 -n -c ${PACKAGING_DIR}/man/${program}.6 > ${page}
                     DEPENDS ${PACKAGING_DIR}/man/${program}.6 VERBATIM)
  list(APPEND man_pages ${page})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

if(TARGET sugarloop)
  install(FILES ${PACKAGING_DIR}/sugarloop.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 48 128 256)
    install(FILES ${PACKAGING_DIR}/icons/sugarloop-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME sugarloop.png)
  endforeach()
  install(FILES ${PACKAGING_DIR}/icons/sugarloop.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# cpack -G DEB (in the build directory) makes sugarloop_<version>_<arch>.deb. The shared libraries'
# packages come from dpkg-shlibdeps; the fonts are read through fontconfig and the window's OpenGL
# is loaded by SDL at run time, so those packages are named here.
set(CPACK_PACKAGE_NAME sugarloop)
set(CPACK_PACKAGE_VENDOR "The Sugarloop developers")
set(CPACK_PACKAGE_CONTACT "The Sugarloop developers <sugarloop@users.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait runner game about decorating donuts")
set(CPACK_PACKAGE_DESCRIPTION
    "Drag the head of a chain of donuts sideways while it runs down a track: gates fill, fry, glaze, cream, top, plate and reshape the donuts and raise their price; knives cut the chain, thieves steal, shops buy; at the finish the chain is cashed in with rising multipliers. Includes sugarloop-sim, which plays the game headless and prints JSON.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
if(TARGET sugarloop)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
endif()
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_GENERATOR DEB)
include(CPack)
