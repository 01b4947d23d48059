# The layers of the code, lowest first: each a folder under src/ and the layers it stands on.
# A file may include headers of its own layer and of every layer below it, never of one
# above. Both the build (a library may link only libraries of the layers below its own) and
# the include check (cmake/CheckLayering.cmake) read this one table.
#
#   layer            stands on
set(vorlix_layer_table
    "core/model"
    "core/shapes     core/model"
    "core/document   core/shapes"
    "core/render     core/document"
    "core/imaging    core/render"
    "core/analysis   core/imaging"
    "core/formats    core/imaging"
    # The platform layer serves the application and knows nothing of it.
    "platform        core/analysis core/formats"
    "app/support     platform"
    "app/editor      app/support"
    "app/capture     app/support"
    # The settings pages show the palette with the editor's swatches.
    "app/settings    app/editor"
    "app/shell       app/editor app/capture app/settings"
    # The executables, files directly in src/app/.
    "app/main        app/shell")

# Sets `vorlix_layers` (every layer, lowest first) and, for each layer, a variable
# `vorlix_layer_<layer with _ for />` listing the layers its files may include: its own and
# all below it.
function(vorlix_read_layer_table)
    set(layers "")
    foreach(row IN LISTS vorlix_layer_table)
        string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
        list(POP_FRONT fields layer)
        set(allowed ${layer})
        foreach(below IN LISTS fields)
            string(REPLACE "/" "_" variable "vorlix_layer_${below}")
            if(NOT DEFINED ${variable})
                message(FATAL_ERROR "Layer ${layer} stands on ${below}, which is not a layer below it")
            endif()
            list(APPEND allowed ${${variable}})
        endforeach()
        list(REMOVE_DUPLICATES allowed)
        string(REPLACE "/" "_" variable "vorlix_layer_${layer}")
        set(${variable} ${allowed})
        set(${variable} ${allowed} PARENT_SCOPE)
        list(APPEND layers ${layer})
    endforeach()
    set(vorlix_layers ${layers} PARENT_SCOPE)
endfunction()

# The layer a path under src/ belongs to, or "" when it belongs to none.
function(vorlix_layer_of relative out)
    set(found "")
    foreach(layer IN LISTS vorlix_layers)
        string(LENGTH "${layer}/" length)
        string(SUBSTRING "${relative}" 0 ${length} head)
        if(head STREQUAL "${layer}/")
            set(found ${layer})
        endif()
    endforeach()
    if(NOT found AND relative MATCHES "^app/[^/]+$")
        set(found app/main)
    endif()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

vorlix_read_layer_table()
