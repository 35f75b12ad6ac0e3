# Scanning tests on real parts: the scanner library's own virtual devices (its test and pnm
# backends) through a private configuration folder per configuration, and a scripted WIA layer.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)

# The configurations the build writes: the two virtual backends, and nothing at all. The
# library reads its configuration once per process, so each program gets one of them.
set(SANE_CONFIGS ${CMAKE_CURRENT_BINARY_DIR}/sane-config)
file(MAKE_DIRECTORY ${SANE_CONFIGS}/virtual ${SANE_CONFIGS}/none)
file(WRITE ${SANE_CONFIGS}/virtual/dll.conf "test\npnm\n")
# Without it the test device silently cuts an A4 area to 200 mm.
file(WRITE ${SANE_CONFIGS}/virtual/test.conf "geometry_max 297.0\n")

file(GLOB SCAN_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scan/support/*.cpp)
list(FILTER SCAN_SUPPORT_SOURCES EXCLUDE REGEX "ScanTestMain\\.cpp$")
add_library(tilvane_scantestsupport STATIC ${SCAN_SUPPORT_SOURCES})
target_link_libraries(tilvane_scantestsupport PUBLIC tilvane_scan tilvane_testsupport Qt6::Test)
tilvane_target_defaults(tilvane_scantestsupport)

# tilvane_add_scan_test(<name> <configuration>): tests/scan/<name>_test.cpp as scan_<name>.
function(tilvane_add_scan_test name config)
  set(target scan_${name})
  add_executable(${target} ${CMAKE_CURRENT_SOURCE_DIR}/scan/${name}_test.cpp
                 ${CMAKE_CURRENT_SOURCE_DIR}/scan/support/ScanTestMain.cpp)
  target_link_libraries(${target} PRIVATE tilvane_scantestsupport tilvane_pagegen GTest::gtest)
  target_compile_definitions(${target} PRIVATE
    TILVANE_SANE_CONFIG_DIR="${SANE_CONFIGS}/${config}"
    TILVANE_SCANNER_PROGRAM="$<TARGET_FILE:tilvane-scanner>"
    TILVANE_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples")
  tilvane_target_defaults(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS scan)
endfunction()

tilvane_add_scan_test(ScanUnits none)
tilvane_add_scan_test(SaneLayer virtual)
tilvane_add_scan_test(ScanDialog virtual)
tilvane_add_scan_test(NoDevices none)
tilvane_add_scan_test(WiaScanning virtual)
tilvane_add_scan_test(ScannerProcess virtual)
tilvane_add_scan_test(FeederScan virtual)
