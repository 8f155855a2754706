# Run by CPack on the staged files before it packs them: besides the symbols
# (CPACK_STRIP_FILES), what Debian's dh_strip takes out of programs and
# shared objects, the compiler's ident (.comment) and the .note section.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/games/zizivi97$" OR file MATCHES "\\.so$")
    execute_process(
      COMMAND ${CPACK_ZIZIVI_OBJCOPY} --remove-section=.comment --remove-section=.note ${file}
      COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
