include(GNUInstallDirs)

# Warnings for every target of the project.
function(tilvane_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# Engine code computes with long double in a fixed operand order; a fused
# multiply-add would change integer results derived from those values.
function(tilvane_engine_defaults target)
  tilvane_target_defaults(${target})
  target_compile_options(${target} PRIVATE -ffp-contract=off)
endfunction()

# Fails the configure step when an engine library links a Qt module it must not see.
function(tilvane_forbid_qt target)
  set(allowed ${ARGN})
  get_target_property(libs ${target} LINK_LIBRARIES)
  foreach(lib IN LISTS libs)
    if(lib MATCHES "^Qt6?::(.*)$")
      list(FIND allowed "${CMAKE_MATCH_1}" idx)
      if(idx EQUAL -1)
        message(FATAL_ERROR "${target} must not link ${lib}")
      endif()
    endif()
  endforeach()
endfunction()

# Copies the sample pages beside a built program, so that a program started from
# the build tree finds them the same way as an installed one.
function(tilvane_copy_samples target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/samples
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            ${PROJECT_SOURCE_DIR}/samples/stamps1.jpg ${PROJECT_SOURCE_DIR}/samples/stamps2.jpg
            $<TARGET_FILE_DIR:${target}>/samples/)
endfunction()
