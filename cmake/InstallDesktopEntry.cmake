# Run by `cmake --install` (install(SCRIPT)): installs the desktop entry made from
# `vorlix_desktop_entry_template` with the installed command's absolute path in its Exec key,
# so that the entry works before the command's folder is on PATH (Debian puts ~/.local/bin
# there only at a login after the folder exists). The entry goes into the install manifest
# like every other file.

# The path as an argument of an Exec key. Plain where it can be: xdg-open and xdg-mime,
# where no desktop of theirs runs, split Exec at spaces and take no quotes. Otherwise quoted,
# the characters the quotes reserve escaped, then each backslash escaped again as a string
# value's, and "%" written "%%" (field codes).
set(command "${CMAKE_INSTALL_PREFIX}/bin/vorlix")
if(command MATCHES "^[A-Za-z0-9/._+-]+$")
    set(VORLIX_DESKTOP_COMMAND "${command}")
else()
    set(quoted "")
    string(LENGTH "${command}" length)
    math(EXPR last "${length} - 1")
    foreach(i RANGE ${last})
        string(SUBSTRING "${command}" ${i} 1 character)
        if(character MATCHES "[\"`$\\\\]")
            string(APPEND quoted "\\")
        endif()
        string(APPEND quoted "${character}")
    endforeach()
    string(REPLACE "\\" "\\\\" quoted "${quoted}")
    string(REPLACE "%" "%%" quoted "${quoted}")
    set(VORLIX_DESKTOP_COMMAND "\"${quoted}\"")
endif()

configure_file("${vorlix_desktop_entry_template}" "${vorlix_desktop_entry_folder}/org.vorlix.Vorlix.desktop" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE
    FILES "${vorlix_desktop_entry_folder}/org.vorlix.Vorlix.desktop")
