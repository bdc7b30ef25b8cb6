# The Debian package: `cpack -G DEB` in a release tree (see tools/setup/package.sh) packs what
# `cmake --install` puts under /usr into reefrunner_<version>_<arch>.deb. The executable's shared
# libraries become the package's Depends through dpkg-shlibdeps, so the package follows the
# libraries the build was linked against.
set(REEFRUNNER_MAINTAINER "Reef Runner maintainers <maintainers@users.noreply.c-seed-877d3709.example>"
  CACHE STRING "The Maintainer field of the Debian package: name <address>")

set(CPACK_PACKAGE_NAME reefrunner)
set(CPACK_PACKAGE_VENDOR "Quillfen Games")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual adventure game: a treasure hunt in hidden-object scenes")
set(CPACK_PACKAGE_DESCRIPTION "\
Reef Runner is a single-player treasure hunt across a map of episodes:
hidden-object scenes, spot-the-difference scenes, short stories and five
mini-games. Gold found in the scenes buys power-ups in the travel store, and
every player's progress is kept in a profile.")
# The desktop entry's Exec=reefrunner and Icon=reefrunner resolve under /usr (Debian's PATH holds
# /usr/games), and the game finds its data in /usr/share/reefrunner/ from /usr/games/.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${REEFRUNNER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game's fonts are links into these font packages (data/CMakeLists.txt); dpkg-shlibdeps adds
# the libraries.
list(JOIN RR_FONT_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

set(CPACK_GENERATOR DEB)
include(CPack)
