# Read by cpack for each package it makes (CPACK_PROJECT_CONFIG_FILE).

# Debian's zsh finds the completion of packaged programs in vendor-completions only.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_CUSTOM_INSTALL_VARIABLES
      "TENMARU_DEB_ZSH_COMPLETION_DIR=share/zsh/vendor-completions")
endif()
