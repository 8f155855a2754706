# Whether the packages the tests need (tools/packages-test.txt) are here.
# Without them the tests are skipped with a message, so that a plain build
# needs only what the program needs; ZIZIVI_REQUIRE_TESTS makes that an error.
find_package(GTest CONFIG QUIET)
find_package(nlohmann_json CONFIG QUIET)
find_package(X11 QUIET)
pkg_check_modules(VTERM QUIET IMPORTED_TARGET vterm)

set(missing_test_packages "")
if(NOT GTest_FOUND)
  list(APPEND missing_test_packages "GoogleTest (libgtest-dev, libgmock-dev)")
endif()
if(NOT nlohmann_json_FOUND)
  list(APPEND missing_test_packages "nlohmann-json (nlohmann-json3-dev)")
endif()
if(NOT X11_FOUND)
  list(APPEND missing_test_packages "Xlib (libx11-dev)")
endif()
if(NOT VTERM_FOUND)
  list(APPEND missing_test_packages "libvterm (libvterm-dev)")
endif()

if(missing_test_packages)
  list(JOIN missing_test_packages ", " missing_list)
  if(ZIZIVI_REQUIRE_TESTS)
    message(FATAL_ERROR "The tests need ${missing_list}: install tools/packages-test.txt")
  endif()
  message(STATUS "Tests skipped: they need ${missing_list} (tools/packages-test.txt lists "
                 "them; -DBUILD_TESTING=OFF says nothing of it)")
  set(BUILD_TESTING OFF)
endif()
