# The check of the files the documents name: cmake -DROOT=<source tree> -P CheckDocumentedPaths.cmake
#
# Reads README.md and every docs/*.md under ROOT and takes what they name as a file of the
# repository: a token in backticks (its first word, when it is a command) or the target of
# a link, when it starts at one of the repository's top folders (src/, tests/, bench/,
# docs/, scripts/, cmake/, fuzz/, .ci/) or is one of its top-level files (Makefile,
# CMakeLists.txt, README.md, .clang-format). Build folders, options and placeholders
# (`build/…`, `--seed N`, `<target>`) are no such names. A name ending in "/" must be a
# folder, and a `*` matches as in a file pattern. Fails with one line per name that is
# gone, so a renamed or removed file is followed in the documents in the same change.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
    message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckDocumentedPaths.cmake")
endif()

set(top_folders "src|tests|bench|docs|scripts|cmake|fuzz|\\.ci")
set(top_files "Makefile|CMakeLists\\.txt|README\\.md|\\.clang-format")

# Whether `name` (a path relative to ROOT) is there.
function(named_file_exists name out)
    if(name MATCHES "\\*")
        file(GLOB matches ${ROOT}/${name})
        if(matches)
            set(${out} TRUE PARENT_SCOPE)
        else()
            set(${out} FALSE PARENT_SCOPE)
        endif()
    elseif(name MATCHES "/$")
        if(IS_DIRECTORY ${ROOT}/${name})
            set(${out} TRUE PARENT_SCOPE)
        else()
            set(${out} FALSE PARENT_SCOPE)
        endif()
    elseif(EXISTS ${ROOT}/${name})
        set(${out} TRUE PARENT_SCOPE)
    else()
        set(${out} FALSE PARENT_SCOPE)
    endif()
endfunction()

file(GLOB documents RELATIVE ${ROOT} ${ROOT}/docs/*.md)
if(EXISTS ${ROOT}/README.md)
    list(PREPEND documents README.md)
endif()

set(faults 0)
set(checked 0)
foreach(document IN LISTS documents)
    file(READ ${ROOT}/${document} text)
    # Fenced blocks hold commands and their output, not names of files.
    string(ASCII 31 fence)
    string(REPLACE "```" "${fence}" text "${text}")
    string(REGEX REPLACE "${fence}[^${fence}]*${fence}" "" text "${text}")
    string(REGEX MATCHALL "\\]\\([^)# \n]+" linked "${text}")
    # Brackets would hold CMake's lists together, and no name holds one.
    string(REPLACE "](" "" linked "${linked}")
    string(REGEX REPLACE "[][]" "|" text "${text}")
    string(REGEX MATCHALL "`[^`\n]+`" quoted "${text}")
    set(names "")
    foreach(token IN LISTS quoted linked)
        string(REGEX REPLACE "^`(.*)`$" "\\1" token "${token}")
        string(REGEX REPLACE "[ \t].*" "" token "${token}")
        if(NOT token MATCHES "^[A-Za-z0-9_.+*/-]+$")
            continue()
        endif()
        if(token MATCHES "^(${top_folders})/" OR token MATCHES "^(${top_files})$")
            list(APPEND names ${token})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES names)
    foreach(name IN LISTS names)
        math(EXPR checked "${checked} + 1")
        named_file_exists(${name} there)
        if(NOT there)
            message("${document}: `${name}` is not in the repository")
            math(EXPR faults "${faults} + 1")
        endif()
    endforeach()
endforeach()

if(faults GREATER 0)
    message(FATAL_ERROR "${faults} of the ${checked} files the documents name are gone: rename or remove them "
        "in the documents too")
endif()
message("The ${checked} files the documents name are all there.")
