# The layering check: cmake -DROOT=<source tree> [-DQT_INCLUDE_ROOT=<Qt's header folder>]
#                          -P CheckLayering.cmake
#
# Reads every include of every file under src/ and tests/, in both forms ("…" and <…>):
# - a file under src/ must belong to a layer of cmake/Layers.cmake, and a file under tests/
#   to the layer of its twin folder in src/ or to one of the test-only folders below;
# - an include of one of our headers is written rooted at src/ ("core/model/Json.h") and
#   names a header of the file's own layer or of one below it;
# - the core uses no widgets, printing, D-Bus or network (Qt's headers of those modules are
#   read from QT_INCLUDE_ROOT), nor X11 or xcb;
# - only src/platform/x11/ includes X11, xcb or xkbcommon headers;
# - outside src/platform/, only the composition root (src/app/main.cpp) includes a header
#   of platform/x11/ or platform/portal/: the rest of the program asks the session's
#   services (platform/PlatformSession.h), which alone choose X11 or the portal;
# - nor does it tell the platform itself, by Qt's platform plugin or native interfaces or
#   by the variables that name the session: it asks what src/platform/ chose once
#   (platform/WindowSystem.h, the session's services);
# - nor does it make a service of the session (`makePlatformSession`,
#   `makePlatformClipboardWriter`, …): the composition root makes them once and hands them
#   down, so that a test can give the code a fake;
# - a process-wide instance (`X::shared()`) is reached only by the executables (files
#   directly in src/app/, and the walker's that starts the program as they do), which hand
#   it to the shell, and by the file that makes it; a test reaches one only in the test of
#   its class (XTest.cpp).
# Fails with one line per fault.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source tree> [-DQT_INCLUDE_ROOT=<dir>] -P CheckLayering.cmake")
endif()

# Test folders without a twin in src/: what their files may include.
set(test_support_layer app/main) # the harness, fixtures and builders of every test
set(test_only_folders
    "support       ${test_support_layer}"
    "app/looks     app/main"     # the check of every window the program shows
    "app/walk      app/main")    # the walk through the running program
# Test files that start the whole program as its executables do, and so make its shared
# instances and hand them to the shell.
set(test_executables app/walk/WalkMain.cpp)
# Fixture trees of this check itself and of the check that each file compiles alone
# (cmake/CheckSourcesCompileAlone.cmake), read only when ROOT is one of them.
set(test_fixture_folders layering sources-alone)

# The files outside src/platform/ that may make the session's services themselves, and so
# include the headers of its implementations.
set(composition_roots app/main.cpp)
set(session_implementation_pattern "^platform/(x11|portal)/")
# What tells the platform directly, in code: Qt's platform plugin (called, or taken as a
# function: `&QGuiApplication::platformName`) and native interfaces, the environment
# variables that name the session, its desktop or its display, and a screen's name tested
# for XWayland's ("XWAYLAND0"), in any case.
set(platform_probe_pattern
    "platformName[ \t]*\\(|::platformName([^A-Za-z0-9_]|$)|nativeInterface[ \t]*<|QNativeInterface::|\"(QT_QPA_PLATFORM|XDG_SESSION_TYPE|XDG_SESSION_DESKTOP|XDG_CURRENT_DESKTOP|DESKTOP_SESSION|WAYLAND_DISPLAY|WAYLAND_SOCKET|DISPLAY)\"|\"[Xx][Ww][Aa][Yy][Ll][Aa][Nn][Dd]")

# What makes a service of the session, which the composition root alone does.
set(session_service_pattern "makePlatform[A-Za-z]*[ \t]*\\(")

# Qt modules the core may not use, and their headers by the names code includes them by.
set(core_refused_qt_modules QtWidgets QtPrintSupport QtDBus QtNetwork QtOpenGLWidgets)
set(core_refused_qt_headers "")
if(QT_INCLUDE_ROOT)
    foreach(module IN LISTS core_refused_qt_modules)
        file(GLOB names RELATIVE ${QT_INCLUDE_ROOT}/${module} ${QT_INCLUDE_ROOT}/${module}/Q*)
        list(APPEND core_refused_qt_headers ${names})
    endforeach()
endif()
string(JOIN "|" refused_module_pattern ${core_refused_qt_modules})
set(window_system_pattern "^(X11|xcb|xkbcommon)/")

function(test_layer_of relative out)
    foreach(row IN LISTS test_only_folders)
        string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
        list(GET fields 0 folder)
        list(GET fields 1 layer)
        string(LENGTH "${folder}/" length)
        string(SUBSTRING "${relative}" 0 ${length} head)
        if(head STREQUAL "${folder}/")
            set(${out} ${layer} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    vorlix_layer_of("${relative}" layer)
    set(${out} "${layer}" PARENT_SCOPE)
endfunction()

function(is_core layer out)
    if(layer MATCHES "^core/")
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

# The instances `file` reaches through `X::shared()` without making them, or being the
# executable or the test of X, each as a fault line.
function(shared_instance_faults top file layer out)
    set(found "")
    if((top STREQUAL "src" AND layer STREQUAL "app/main") OR (top STREQUAL "tests" AND file IN_LIST test_executables))
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    file(STRINGS ${ROOT}/${top}/${file} lines REGEX "shared[ \t]*\\(")
    foreach(line IN LISTS lines)
        string(REGEX MATCHALL "[A-Za-z_][A-Za-z_0-9]*::shared[ \t]*\\(" calls "${line}")
        foreach(call IN LISTS calls)
            string(REGEX REPLACE "::.*" "" class "${call}")
            set(own FALSE)
            foreach(other IN LISTS lines)
                if(other MATCHES "${class}&[ \t]+(${class}::)?shared[ \t]*\\(")
                    set(own TRUE)
                endif()
            endforeach()
            if(top STREQUAL "tests" AND file MATCHES "(^|/)${class}Test\\.cpp$")
                set(own TRUE)
            endif()
            if(NOT own)
                list(APPEND found "${top}/${file}: reaches ${class}::shared(), which the shell hands down\n")
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES found)
    string(JOIN "" text ${found})
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(faults "")
foreach(top src tests)
    file(GLOB_RECURSE files RELATIVE ${ROOT}/${top} ${ROOT}/${top}/*.h ${ROOT}/${top}/*.cpp)
    foreach(file IN LISTS files)
        string(REGEX MATCH "^[^/]+" first "${file}")
        if(top STREQUAL "tests" AND first IN_LIST test_fixture_folders)
            continue()
        endif()
        if(top STREQUAL "src")
            vorlix_layer_of("${file}" layer)
        else()
            test_layer_of("${file}" layer)
        endif()
        if(NOT layer)
            string(APPEND faults "${top}/${file}: in no layer of cmake/Layers.cmake\n")
            continue()
        endif()
        string(REPLACE "/" "_" variable "vorlix_layer_${layer}")
        set(allowed ${${variable}})
        is_core(${layer} core)

        file(STRINGS ${ROOT}/${top}/${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"<]*[\"<]([^\">]+)[\">].*$" "\\1" header "${line}")
            if(line MATCHES "^[^\"<]*<")
                set(quoted FALSE)
            else()
                set(quoted TRUE)
            endif()
            vorlix_layer_of("${header}" target)
            if(target)
                if(NOT target IN_LIST allowed)
                    string(APPEND faults "${top}/${file}: ${layer} may not include ${header}\n")
                elseif(top STREQUAL "src" AND header MATCHES "${session_implementation_pattern}"
                       AND NOT file MATCHES "^platform/" AND NOT file IN_LIST composition_roots)
                    string(APPEND faults "${top}/${file}: outside platform/ only the composition root "
                                         "(src/app/main.cpp) may include ${header}; ask the session's services "
                                         "(platform/PlatformSession.h)\n")
                endif()
            elseif(quoted)
                # "X.moc" is the meta-object code moc writes for the classes of X.cpp itself;
                # tests also include their own support headers by their place under tests/.
                if(top STREQUAL "src" AND NOT header MATCHES "\\.moc$")
                    string(APPEND faults "${top}/${file}: include \"${header}\" is not rooted at src/\n")
                endif()
            elseif(core AND (header MATCHES "^(${refused_module_pattern})/" OR header IN_LIST core_refused_qt_headers))
                string(APPEND faults "${top}/${file}: the core may not include <${header}>\n")
            elseif(header MATCHES "${window_system_pattern}" AND top STREQUAL "src"
                   AND NOT file MATCHES "^platform/x11/")
                string(APPEND faults "${top}/${file}: only platform/x11 may include <${header}>\n")
            elseif(core AND header MATCHES "${window_system_pattern}")
                string(APPEND faults "${top}/${file}: the core may not include <${header}>\n")
            endif()
        endforeach()
        if(top STREQUAL "src" AND NOT file MATCHES "^platform/" AND NOT file IN_LIST composition_roots)
            file(STRINGS ${ROOT}/${top}/${file} probes REGEX "${platform_probe_pattern}")
            foreach(probe IN LISTS probes)
                if(NOT probe MATCHES "^[ \t]*//")
                    string(REGEX MATCH "${platform_probe_pattern}" what "${probe}")
                    string(REGEX REPLACE "^::|[ \t]*[(<]$|::$|[^A-Za-z0-9_:]$|\"" "" what "${what}")
                    string(APPEND faults "${top}/${file}: tells the platform itself (${what}); it is chosen once, "
                                         "in src/platform/: ask platform/WindowSystem.h or the session's services "
                                         "(platform/PlatformSession.h)\n")
                endif()
            endforeach()
            file(STRINGS ${ROOT}/${top}/${file} makers REGEX "${session_service_pattern}")
            foreach(maker IN LISTS makers)
                if(NOT maker MATCHES "^[ \t]*//")
                    string(REGEX MATCH "makePlatform[A-Za-z]*" what "${maker}")
                    string(APPEND faults "${top}/${file}: makes a service of the session itself (${what}); the "
                                         "composition root (src/app/main.cpp) makes them once and hands them down\n")
                endif()
            endforeach()
        endif()
        shared_instance_faults(${top} ${file} ${layer} reached)
        string(APPEND faults "${reached}")
    endforeach()
endforeach()

if(faults)
    # Printed as they are: a fatal error's text would be wrapped.
    message(NOTICE "Includes and shared instances against the layering:\n${faults}")
    message(FATAL_ERROR "The layering check failed")
endif()
message(STATUS "Layering: every include points down, only src/platform/ tells the platform, only the "
               "composition root makes the session's services, and only the executables reach the shared instances")
