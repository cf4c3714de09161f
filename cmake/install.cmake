# What `cmake --install` puts where: on Linux the program, its manual page, its shell completion
# and its texts in the usual places; on Windows one folder to copy anywhere, with tenmaru.exe,
# the README and the licence side by side.

include(GNUInstallDirs)

configure_file(doc/tenmaru.1.in tenmaru.1 @ONLY)

if(WIN32)
  install(TARGETS tenmaru RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
else()
  set(TENMARU_ZSH_COMPLETION_DIR "${CMAKE_INSTALL_DATADIR}/zsh/site-functions" CACHE STRING
      "Where the zsh completion goes, under the prefix")
  install(TARGETS tenmaru RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tenmaru.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES contrib/completion/tenmaru.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tenmaru)
  # Debian's zsh reads the completion of packaged programs from vendor-completions only, not
  # from site-functions, so the .deb puts it there (cmake/cpack_options.cmake).
  install(CODE "
    set(zsh_dir \"${TENMARU_ZSH_COMPLETION_DIR}\")
    if(DEFINED TENMARU_DEB_ZSH_COMPLETION_DIR)
      set(zsh_dir \"\${TENMARU_DEB_ZSH_COMPLETION_DIR}\")
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${zsh_dir}\"
         TYPE FILE FILES \"${CMAKE_CURRENT_SOURCE_DIR}/contrib/completion/_tenmaru\")
  ")
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
