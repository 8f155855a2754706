# zizivi97 as an XScreenSaver hack, installed as Debian installs hacks: the
# program in the hacks' folder (a link to the installed one; the hacks'
# folder is on the PATH XScreenSaver runs them with) and its description
# where xscreensaver-settings reads it. XScreenSaver runs it as
# "zizivi97 --root".
set(ZIZIVI_INSTALL_HACKDIR ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver
    CACHE STRING "Where XScreenSaver's hacks are, under the prefix")
set(ZIZIVI_INSTALL_HACKCONFIGDIR ${CMAKE_INSTALL_DATADIR}/xscreensaver/config
    CACHE STRING "Where XScreenSaver's hack descriptions are, under the prefix")

cmake_path(ABSOLUTE_PATH ZIZIVI_INSTALL_HACKDIR BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX} NORMALIZE
           OUTPUT_VARIABLE installed_hack_dir)
file(RELATIVE_PATH program_from_hack_dir ${installed_hack_dir} ${installed_program_dir}/zizivi97)
set(hack_link ${CMAKE_CURRENT_BINARY_DIR}/hack/zizivi97)
file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/hack)
file(CREATE_LINK ${program_from_hack_dir} ${hack_link} SYMBOLIC)

install(FILES ${hack_link} DESTINATION ${ZIZIVI_INSTALL_HACKDIR} COMPONENT window)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/zizivi97.xml DESTINATION ${ZIZIVI_INSTALL_HACKCONFIGDIR}
        COMPONENT window)
