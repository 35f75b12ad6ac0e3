# Installs the build into a temporary root, as a package would, and checks that every file
# lands where the desktop and the program look for it.
#   cmake -DBUILD_DIR=... -DROOT=... -P InstallTree.cmake
file(REMOVE_RECURSE "${ROOT}")
set(ENV{DESTDIR} "${ROOT}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(id example.tilvane.Tilvane)
set(expected
    usr/bin/tilvane
    usr/bin/tilvane-split
    usr/libexec/tilvane/tilvane-scanner
    usr/libexec/tilvane/libtilvane_pdf.so
    usr/share/tilvane/samples/stamps1.jpg
    usr/share/tilvane/samples/stamps2.jpg
    usr/share/applications/${id}.desktop
    usr/share/metainfo/${id}.metainfo.xml
    usr/share/icons/hicolor/scalable/apps/${id}.svg)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND expected usr/share/icons/hicolor/${size}x${size}/apps/${id}.png)
endforeach()
file(GLOB_RECURSE installed RELATIVE "${ROOT}" "${ROOT}/*")
foreach(f IN LISTS expected)
  if(NOT EXISTS "${ROOT}/${f}")
    message(FATAL_ERROR "missing after install: ${f}\ninstalled: ${installed}")
  endif()
  list(REMOVE_ITEM installed ${f})
endforeach()
# Nothing else: no tests, benchmarks or headers in the package.
if(installed)
  message(FATAL_ERROR "installed but not expected: ${installed}")
endif()

foreach(program bin/tilvane bin/tilvane-split libexec/tilvane/tilvane-scanner)
  execute_process(COMMAND test -x "${ROOT}/usr/${program}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} is not executable")
  endif()
endforeach()

# Only the scanning process loads the scanner library: a backend that hangs inside it must
# never hold the window.
execute_process(COMMAND ldd "${ROOT}/usr/bin/tilvane" OUTPUT_VARIABLE window_libs)
if(window_libs MATCHES "libsane")
  message(FATAL_ERROR "the window program links the scanner library")
endif()
execute_process(COMMAND ldd "${ROOT}/usr/libexec/tilvane/tilvane-scanner"
                OUTPUT_VARIABLE scanner_libs)
if(NOT scanner_libs MATCHES "libsane")
  message(FATAL_ERROR "the scanning process does not link the scanner library")
endif()

file(READ "${ROOT}/usr/share/applications/${id}.desktop" desktop)
foreach(line "Exec=tilvane %F" "Icon=${id}" "Categories=Graphics;Scanning;"
             "MimeType=image/jpeg;image/png;image/bmp;image/gif;image/tiff;")
  string(FIND "${desktop}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line ${line}")
  endif()
endforeach()

# The validators of the desktop entry and of the AppStream file, where installed.
find_program(DESKTOP_VALIDATE desktop-file-validate)
if(DESKTOP_VALIDATE)
  execute_process(COMMAND "${DESKTOP_VALIDATE}" "${ROOT}/usr/share/applications/${id}.desktop"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "desktop-file-validate refused the desktop entry")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND "${APPSTREAMCLI}" validate --no-net
                          "${ROOT}/usr/share/metainfo/${id}.metainfo.xml"
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli refused the metainfo file:\n${out}")
  endif()
endif()
file(REMOVE_RECURSE "${ROOT}")
