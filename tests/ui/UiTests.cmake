# Widget tests run real widgets on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
tilvane_add_gtests(ui tilvane_ui tilvane_testsupport tilvane_pagegen Qt6::Test)
# The survey's and the saving tests take the opened addresses in a slot of their own.
set_target_properties(ui_UninstallSurvey_test ui_WindowSaving_test PROPERTIES AUTOMOC ON)
