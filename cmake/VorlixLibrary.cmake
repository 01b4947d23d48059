# vorlix_library(<target> SOURCES ...): a static library over the folder it is declared in.
#
# Headers are included by their path under src/ ("core/model/DocumentModel.h"), but a
# library exports only its own folder: the include root it publishes is a folder of the
# build tree that holds a link to this one folder alone. A file can therefore include only
# headers of libraries it links. The layers (cmake/Layers.cmake) say which links are
# allowed: a library may link only libraries of its own layer and of the layers below,
# which the configure step checks once every folder is read.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

function(vorlix_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(root ${CMAKE_BINARY_DIR}/include/${name})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${name} PUBLIC ${root})

    vorlix_layer_of("${folder}/" layer)
    if(NOT layer)
        message(FATAL_ERROR "${name}: src/${folder} is in no layer of cmake/Layers.cmake")
    endif()
    set_target_properties(${name} PROPERTIES VORLIX_LAYER ${layer})
    # A deferred call reads its arguments when it runs, so the name is written in now.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL vorlix_check_library_links [[${name}]])")
endfunction()

function(vorlix_check_library_links name)
    get_target_property(layer ${name} VORLIX_LAYER)
    string(REPLACE "/" "_" variable "vorlix_layer_${layer}")
    get_target_property(links ${name} LINK_LIBRARIES)
    foreach(link IN LISTS links)
        if(TARGET "${link}")
            get_target_property(below "${link}" VORLIX_LAYER)
            if(below AND NOT below IN_LIST ${variable})
                message(FATAL_ERROR "${name} (${layer}) may not link ${link} (${below}): see cmake/Layers.cmake")
            endif()
        endif()
    endforeach()
endfunction()
