# The Debian package: `cpack -G DEB` in the build folder, or scripts/package.sh.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvane)
set(CPACK_PACKAGE_VENDOR "The Zelvane developers")
set(CPACK_PACKAGE_CONTACT "${ZELVANE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "record and study the electrical signals of plants")
set(CPACK_PACKAGE_DESCRIPTION "Zelvane reads two slow electrical signals measured on a plant, the ripples
and the tide, 100 times a second from a small serial recorder (or a
simulated plant) and draws them on a strip chart. It records sessions with
companion WAV files, plays them back, keeps marks and notes, schedules
unattended recordings, exports CSV and EDF+ and analyses WAV files.
.
zelvane-cli does every file operation without a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${ZELVANE_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZELVANE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What Qt loads at run time and dpkg-shlibdeps cannot see: the SQLite driver,
# GStreamer for playing WAV files, and Qt's own Italian texts for the dialogs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
