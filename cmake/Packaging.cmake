# The Debian package: `cpack -G DEB` in the build folder (scripts/package)
# gives korvanel_<version>_amd64.deb with the programs, their data, the udev
# rules, the desktop entry, the icon and the AppStream metainfo.
set(CPACK_PACKAGE_NAME korvanel)
set(CPACK_PACKAGE_VENDOR "Korvanel")
set(CPACK_PACKAGE_CONTACT "Korvanel <support@korvanel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Configuration utility of the Korvanel gaming mice")
set(CPACK_PACKAGE_DESCRIPTION
    "Sets the DPI stages, report rate, sensor and sleep options, button functions, macros and lighting\nof Korvanel mice by cable or receiver, with four profiles per model, battery and connection state\nand firmware updates.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://korvanel.example/")
# The shared libraries are found by dpkg-shlibdeps; the fonts the theme and
# the language files draw with are named here: Open Sans for Latin, Cyrillic
# and Vietnamese, WenQuanYi Micro Hei for Chinese, Japanese and Korean, and
# the interface cuts of Noto Sans Arabic and Thai (fontconfig falls back to
# them for those scripts; their compact line height fits the fixed rows).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-open-sans, fonts-wqy-microhei, fonts-noto-ui-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
include(CPack)
