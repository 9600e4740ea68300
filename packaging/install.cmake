# What `cmake --install` puts on a desktop, and the Debian package CPack makes of it.
#
#   bin/glimmerdell                                   the game
#   share/glimmerdell/assets/                         the asset pack (the game looks here)
#   share/applications/<id>.desktop                   the launcher entry
#   share/icons/hicolor/<N>x<N>/apps/<id>.png, scalable/apps/<id>.svg
#   share/metainfo/<id>.metainfo.xml                  for software centres
#   share/man/man6/glimmerdell.6.gz                   from --help
#   share/doc/glimmerdell/                            LICENSE, NOTICE, README
#   lib/systemd/user/glimmerdell-reminders.{service,timer}, enabled for every user
#   /etc/xdg/autostart/<id>.reminders.desktop         the same delivery at login, without systemd
#
# GLIMMER_SYSTEM_FONTS links the pack's fonts to the Debian font packages instead of copying
# them (the package then depends on those packages).
include(GNUInstallDirs)

option(GLIMMER_SYSTEM_FONTS "Link the pack's fonts to the system's font files instead of copying them" OFF)
set(GLIMMER_SYSTEMD_USER_DIR lib/systemd/user CACHE STRING
  "Where systemd user units go (relative: under the prefix; share/systemd/user for ~/.local)")
# Follows the prefix (/etc/xdg/autostart for /usr) unless given.
if(NOT GLIMMER_AUTOSTART_DIR)
  set(GLIMMER_AUTOSTART_DIR "${CMAKE_INSTALL_FULL_SYSCONFDIR}/xdg/autostart")
endif()
set(GLIMMER_SCREENSHOT_URL "https://quillonmedia.com/glimmerdell/screenshots" CACHE STRING
  "Where the store screenshots of packaging/screenshots/ are published (software centres fetch them)")
set(GLIMMER_HOMEPAGE "https://quillonmedia.com/glimmerdell" CACHE STRING "The game's home page")

set(pkg ${CMAKE_SOURCE_DIR}/packaging)
set(gen ${CMAKE_BINARY_DIR}/packaging)
set(GLIMMER_BINDIR_FULL ${CMAKE_INSTALL_FULL_BINDIR})
string(TIMESTAMP GLIMMER_RELEASE_YEAR "%Y")

configure_file(${pkg}/glimmerdell.desktop.in ${gen}/${GLIMMER_APP_ID}.desktop @ONLY)
configure_file(${pkg}/reminders.desktop.in ${gen}/${GLIMMER_APP_ID}.reminders.desktop @ONLY)
configure_file(${pkg}/glimmerdell.metainfo.xml.in ${gen}/${GLIMMER_APP_ID}.metainfo.xml @ONLY)
configure_file(${pkg}/glimmerdell-reminders.service.in ${gen}/glimmerdell-reminders.service @ONLY)
configure_file(${pkg}/glimmerdell-reminders.timer ${gen}/glimmerdell-reminders.timer COPYONLY)
# Enabled for every user, as Debian's helpers enable packaged user timers; `systemctl --user
# disable` or `mask` turns it off for one.
file(MAKE_DIRECTORY ${gen}/timers.target.wants)
file(CREATE_LINK ../glimmerdell-reminders.timer ${gen}/timers.target.wants/glimmerdell-reminders.timer SYMBOLIC)

install(TARGETS glimmerdell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The pack as baked; its fonts follow.
set(pack ${CMAKE_BINARY_DIR}/assets)
install(DIRECTORY ${pack}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/glimmerdell/assets
  PATTERN bake-cache.json EXCLUDE
  PATTERN fonts EXCLUDE)
file(READ ${CMAKE_SOURCE_DIR}/assets/fonts.json fonts_json)
string(JSON nfonts LENGTH "${fonts_json}")
math(EXPR last "${nfonts} - 1")
foreach(i RANGE ${last})
  string(JSON family MEMBER "${fonts_json}" ${i})
  string(JSON file GET "${fonts_json}" ${family})
  get_filename_component(ext ${file} LAST_EXT)
  set(dest ${CMAKE_INSTALL_DATADIR}/glimmerdell/assets/fonts)
  if(GLIMMER_SYSTEM_FONTS)
    file(MAKE_DIRECTORY ${gen}/fonts)
    file(CREATE_LINK ${file} ${gen}/fonts/${family}${ext} SYMBOLIC)
    install(FILES ${gen}/fonts/${family}${ext} DESTINATION ${dest})
  else()
    install(FILES ${pack}/fonts/${family}${ext} DESTINATION ${dest})
  endif()
endforeach()
install(FILES ${pkg}/OFL.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/glimmerdell/assets/fonts)

install(FILES ${gen}/${GLIMMER_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${gen}/${GLIMMER_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/NOTICE ${CMAKE_SOURCE_DIR}/README.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where Debian looks for a package's licence.
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${gen}/glimmerdell-reminders.service ${gen}/glimmerdell-reminders.timer
  DESTINATION ${GLIMMER_SYSTEMD_USER_DIR})
install(FILES ${gen}/timers.target.wants/glimmerdell-reminders.timer
  DESTINATION ${GLIMMER_SYSTEMD_USER_DIR}/timers.target.wants)
install(FILES ${gen}/${GLIMMER_APP_ID}.reminders.desktop DESTINATION ${GLIMMER_AUTOSTART_DIR})

# The icon theme's sizes, drawn from the app icon by the baker, into the pack (the window's
# icon) and the theme.
set(icon_svg ${CMAKE_SOURCE_DIR}/assets/art/ui/icon.svg)
set(icon_sizes 16 22 24 32 48 64 128 256 512)
set(icon_pngs)
foreach(n ${icon_sizes})
  list(APPEND icon_pngs ${pack}/icons/${n}.png)
  install(FILES ${pack}/icons/${n}.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${n}x${n}/apps
    RENAME ${GLIMMER_APP_ID}.png)
endforeach()
install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${GLIMMER_APP_ID}.svg)
if(TARGET glimmer_bake)
  add_custom_command(OUTPUT ${icon_pngs}
    COMMAND glimmer_bake --icons ${icon_svg} --out ${pack}/icons
    DEPENDS glimmer_bake ${icon_svg}
    COMMENT "Drawing the app icon"
    VERBATIM)
  add_custom_target(app_icons ALL DEPENDS ${icon_pngs})
  add_dependencies(glimmerdell app_icons)
endif()

# The man page is the program's own --help, so it cannot drift from it.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  add_custom_command(OUTPUT ${gen}/glimmerdell.6.gz
    COMMAND ${HELP2MAN} --no-info --section=6 --no-discard-stderr
            "--name=learning games for preschool children" --output=${gen}/glimmerdell.6 $<TARGET_FILE:glimmerdell>
    COMMAND gzip -9nf ${gen}/glimmerdell.6
    DEPENDS glimmerdell
    COMMENT "Writing the man page from --help"
    VERBATIM)
  add_custom_target(manpage ALL DEPENDS ${gen}/glimmerdell.6.gz)
  install(FILES ${gen}/glimmerdell.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "help2man not found: no man page (apt-get install help2man)")
endif()

# The Debian package: `cpack -G DEB` in a build configured with CMAKE_INSTALL_PREFIX=/usr.
set(CPACK_PACKAGE_NAME glimmerdell)
set(CPACK_PACKAGE_VENDOR "Quillon Media")
set(CPACK_PACKAGE_CONTACT "Quillon Media")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "learning games for preschool children")
set(CPACK_PACKAGE_DESCRIPTION "Ten touch-screen mini-games for preschool children (pairs, shadows,
dot-to-dot, odd one out, puzzles, first letters, memory cards, patterns, sorting and picture
sums) with a talking fairy; every finished round unlocks an item of a princess dress-up scene.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_HOMEPAGE_URL ${GLIMMER_HOMEPAGE})
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(GLIMMER_SYSTEM_FONTS)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-sil-andika, fonts-cherrybomb")
endif()
set(CPACK_STRIP_FILES ON)
include(CPack)
