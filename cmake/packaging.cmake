# The packages CPack makes of what is installed: `cpack -G DEB` in a Linux build folder, and a
# zip of the Windows build (`cpack -G ZIP` in build/windows).

set(TENMARU_MAINTAINER "the tenmaru developers" CACHE STRING
    "The maintainer the packages name, as \"Name <address>\"")

set(CPACK_PACKAGE_NAME tenmaru)
set(CPACK_PACKAGE_VENDOR "the tenmaru developers")
set(CPACK_PACKAGE_CONTACT "${TENMARU_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "write the sentence commas and full stops of Japanese (p)LaTeX sources in one style")
set(CPACK_PACKAGE_DESCRIPTION
    "tenmaru rewrites every sentence comma and full stop of a Shift-JIS or UTF-8 (p)LaTeX \
source into one chosen pair of Japanese marks (four styles), so that a paper or thesis \
follows the one punctuation style its journal or university demands. It leaves math, \
command arguments and ASCII numbers alone, and can check files in CI, convert them in place \
or show a conversion as a diff.")
set(CPACK_RESOURCE_FILE_LICENSE "${CMAKE_CURRENT_SOURCE_DIR}/LICENSE")
set(CPACK_RESOURCE_FILE_README "${CMAKE_CURRENT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB)
endif()

# The .deb: named as Debian names packages, its dependencies found by dpkg-shlibdeps from the
# libraries the program is linked with.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION tex)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_SOURCE_DIR}/cmake/cpack_options.cmake")

include(CPack)
