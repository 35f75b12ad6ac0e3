# Widget tests run real widgets on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
tilvane_add_gtests(ui tilvane_ui tilvane_testsupport tilvane_pagegen Qt6::Test)
# The survey's and the saving tests take the opened addresses in a slot of their own.
set_target_properties(ui_UninstallSurvey_test ui_WindowSaving_test PROPERTIES AUTOMOC ON)
# Crash recovery: a real window process that is killed after its edits are recorded.
add_executable(crash_recovery_child ${CMAKE_CURRENT_SOURCE_DIR}/ui/crash_recovery_child.cpp)
target_link_libraries(crash_recovery_child PRIVATE tilvane_ui Qt6::Test GTest::gtest)
tilvane_target_defaults(crash_recovery_child)
target_compile_definitions(ui_CrashRecovery_test PRIVATE
  TILVANE_CRASH_RECOVERY_CHILD="$<TARGET_FILE:crash_recovery_child>")
add_dependencies(ui_CrashRecovery_test crash_recovery_child)
