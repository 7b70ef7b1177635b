# `cpack -G DEB` in the build folder (scripts/package.sh) makes stagewright_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stagewright)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Stagewright maintainers <maintainers@stagewright.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "editor for the data files of a rock-paper-scissors picture game")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Stagewright (グーチョキ工房) edits the .zmk data file of a rock-paper-scissors\n\
picture game: stages of JPEG pictures with a painted mosaic mask, action texts\n\
and a stage text, plus file-wide settings. The zmk command-line tool inspects,\n\
checks, resaves, extracts, builds and renders the same files.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Libraries (Qt, libjpeg-turbo, the C and C++ runtimes) come from dpkg-shlibdeps; the font the
# windows substitute for "ＭＳ Ｐゴシック" and Qt's texts in Japanese are no libraries, so they
# are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, qt6-translations-l10n")
# Their triggers register the MIME type, the desktop entry and the icon; qt6-wayland lets the
# editor run on a Wayland desktop without XWayland; Qt's image formats plugins let zmk render
# write .webp; xdg-open shows Help > 使い方's guide in the desktop's browser.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "shared-mime-info, desktop-file-utils, hicolor-icon-theme, qt6-wayland, qt6-image-formats-plugins, xdg-utils")
# bash-completion loads the completions of both programs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bash-completion")
include(CPack)
