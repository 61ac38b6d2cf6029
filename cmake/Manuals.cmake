# The manual pages (scdoc sources kept beside each program) and the shell
# completion of korvanelctl. The pages land in build/man/ and, like the
# completion scripts, are installed and go into the Debian package.
include(GNUInstallDirs)
find_program(SCDOC scdoc)
set(korvanel_manuals
    ${CMAKE_SOURCE_DIR}/cli/korvanelctl.1.scd
    ${CMAKE_SOURCE_DIR}/ui/main/app/korvanel.1.scd
    ${CMAKE_SOURCE_DIR}/sim/server/korvanel-virtual.1.scd)
if(SCDOC)
  set(man_pages)
  foreach(source ${korvanel_manuals})
    get_filename_component(page ${source} NAME_WLE) # korvanelctl.1
    set(out ${CMAKE_BINARY_DIR}/man/${page})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${SCDOC} < ${source} > ${out}
      DEPENDS ${source}
      COMMENT "Manual page ${page}")
    list(APPEND man_pages ${out})
  endforeach()
  add_custom_target(korvanel_manuals ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(WARNING "scdoc not found: the manual pages are not built (scripts/install-deps installs it)")
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/linux/completion/korvanelctl.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME korvanelctl)
install(FILES ${CMAKE_SOURCE_DIR}/data/linux/completion/_korvanelctl
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
