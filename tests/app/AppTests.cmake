# Tests that start the built programs as real processes.

# The single-instance hand-over between two real processes: a small probe program plays the
# first and the second start. It needs the widget library, so it is left out of engine-only
# builds.
if(NOT TILVANE_ENGINE_ONLY AND TILVANE_WINDOW_TESTS)
  add_executable(single_instance_probe ${CMAKE_CURRENT_SOURCE_DIR}/app/single_instance_probe.cpp)
  target_link_libraries(single_instance_probe PRIVATE tilvane_ui)
  tilvane_target_defaults(single_instance_probe)

  add_executable(app_SingleInstance_test ${CMAKE_CURRENT_SOURCE_DIR}/app/SingleInstance_test.cpp)
  target_link_libraries(app_SingleInstance_test PRIVATE tilvane_ui GTest::gtest)
  target_compile_definitions(app_SingleInstance_test PRIVATE
    TILVANE_SINGLE_INSTANCE_PROBE="$<TARGET_FILE:single_instance_probe>")
  add_dependencies(app_SingleInstance_test single_instance_probe)
  tilvane_target_defaults(app_SingleInstance_test)
  gtest_discover_tests(app_SingleInstance_test DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS app ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# tilvane-split as a real process on real page files. The command line needs only the engine
# libraries, so this test is part of engine-only builds as well.
if(TARGET tilvane-split)
  find_package(Qt6 REQUIRED COMPONENTS Core)
  add_executable(app_SplitCli_test ${CMAKE_CURRENT_SOURCE_DIR}/app/SplitCli_test.cpp)
  target_link_libraries(app_SplitCli_test PRIVATE
    tilvane_output tilvane_testsupport tilvane_pagegen Qt6::Core GTest::gtest GTest::gtest_main)
  target_compile_definitions(app_SplitCli_test PRIVATE
    TILVANE_SPLIT_PROGRAM="$<TARGET_FILE:tilvane-split>"
    TILVANE_SAMPLES_DIR="${PROJECT_SOURCE_DIR}/samples")
  add_dependencies(app_SplitCli_test tilvane-split)
  tilvane_target_defaults(app_SplitCli_test)
  gtest_discover_tests(app_SplitCli_test DISCOVERY_MODE PRE_TEST PROPERTIES LABELS app)

  # Folders and PDFs on the command line; the test makes its PDFs with Qt's PDF writer.
  find_package(Qt6 REQUIRED COMPONENTS Gui)
  add_executable(app_SplitPages_test ${CMAKE_CURRENT_SOURCE_DIR}/app/SplitPages_test.cpp)
  target_link_libraries(app_SplitPages_test PRIVATE
    tilvane_output tilvane_pagegen Qt6::Gui GTest::gtest GTest::gtest_main)
  target_compile_definitions(app_SplitPages_test PRIVATE
    TILVANE_SPLIT_PROGRAM="$<TARGET_FILE:tilvane-split>")
  add_dependencies(app_SplitPages_test tilvane-split)
  tilvane_target_defaults(app_SplitPages_test)
  gtest_discover_tests(app_SplitPages_test DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS app ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()

# The program itself as a real process: the "uninstall" start word.
find_package(Qt6 REQUIRED COMPONENTS Test)
if(TARGET tilvane AND TILVANE_WINDOW_TESTS)
  add_executable(app_UninstallStart_test ${CMAKE_CURRENT_SOURCE_DIR}/app/UninstallStart_test.cpp)
  target_link_libraries(app_UninstallStart_test PRIVATE tilvane_ui Qt6::Test GTest::gtest GTest::gtest_main)
  target_compile_definitions(app_UninstallStart_test PRIVATE TILVANE_PROGRAM="$<TARGET_FILE:tilvane>")
  add_dependencies(app_UninstallStart_test tilvane)
  tilvane_target_defaults(app_UninstallStart_test)
  gtest_discover_tests(app_UninstallStart_test DISCOVERY_MODE PRE_TEST PROPERTIES LABELS app)
endif()

# The installation tree of a package, made with cmake --install into a temporary root.
if(TARGET tilvane AND TARGET tilvane-split)
  add_test(NAME app_InstallTree
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                   -DROOT=${CMAKE_CURRENT_BINARY_DIR}/install-tree-root
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/app/InstallTree.cmake)
  set_tests_properties(app_InstallTree PROPERTIES LABELS app)
endif()
