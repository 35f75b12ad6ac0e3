# Widget tests run real widgets on the offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
tilvane_add_gtests(ui tilvane_ui tilvane_testsupport tilvane_pagegen Qt6::Test)
# The survey's test takes the opened addresses in a slot of its own.
set_target_properties(ui_UninstallSurvey_test PROPERTIES AUTOMOC ON)
