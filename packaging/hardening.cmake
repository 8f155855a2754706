# Debian's hardening for the program and its modules: the stack protector,
# format checks, fortified C library calls, and a read-only relocation table
# resolved at start (relro, bindnow); PIE is the compiler's default on
# Debian, and CMAKE_POSITION_INDEPENDENT_CODE with CheckPIESupported asks for
# it elsewhere. The flags are the ones dpkg-buildflags gives with every
# hardening feature on, less its optimisation, debugging and path-mapping
# flags (the build type gives those), so they follow Debian's choice.
option(ZIZIVI_HARDENING "Build with Debian's hardening flags (from dpkg-buildflags)" ON)
set(ZIZIVI_HARDENED OFF)
if(NOT ZIZIVI_HARDENING OR ZIZIVI_SANITIZE OR ZIZIVI_FUZZ OR EMSCRIPTEN)
  return()
endif()

include(CheckPIESupported)
check_pie_supported()

find_program(ZIZIVI_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT ZIZIVI_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found (Debian's dpkg-dev): building without hardening flags")
  return()
endif()

function(zizivi_debian_hardening_flags variable out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-all"
            "DEB_CXXFLAGS_MAINT_STRIP=-g -O2" ${ZIZIVI_DPKG_BUILDFLAGS} --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

zizivi_debian_hardening_flags(CXXFLAGS hardening_compile_flags)
zizivi_debian_hardening_flags(CPPFLAGS hardening_preprocessor_flags)
zizivi_debian_hardening_flags(LDFLAGS hardening_link_flags)
add_compile_options(${hardening_compile_flags})
# The C library fortifies its calls only in optimised code, and warns
# without optimisation (a build of type None brings its own, as Debian's does).
add_compile_options(
  "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel,None>:${hardening_preprocessor_flags}>")
add_link_options(${hardening_link_flags})
set(ZIZIVI_HARDENED ON)
