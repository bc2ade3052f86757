# Layers link one way: a library links only libraries of its own layer or of
# the layers below it, so the order of the layers can be read off the build.
# Where a lower layer needs an answer from a higher one, the higher layer
# lends it at start-up through the lower layer's seams header
# (platform/MoxSeams.h, runtime/PluginSeams.h) instead of being linked.
#
# The runtime and the SQL layer are one library, mox_runtime_sql (aliases
# mox_runtime and mox_sql), one layer: they call each other throughout. The
# SQL layer stands on the runtime's store, call frame and locations, and the
# runtime's locations, sessions, host-script queue, idle handler and Configure
# run the SQL layer's envEvaluate, row set, error texts and queue, so a seam
# at every one of those calls would hide more than it separates.
#
# mox_check_layers(<target> <layer> [<target> <layer>] ...)
#   Each target gets its layer's number (higher is above). A target that links
#   (privately or in its interface) a target of a higher layer is reported and
#   the build is not generated. Aliases count as the library they name; targets
#   that are not listed, and targets that do not exist, are not checked.
function(mox_check_layers)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR remainder "${count} % 2")
  if(count EQUAL 0 OR NOT remainder EQUAL 0)
    message(FATAL_ERROR "mox_check_layers: give targets and layers in pairs")
  endif()
  set(layered)
  while(pairs)
    list(POP_FRONT pairs target layer)
    set(layer_of_${target} ${layer})
    list(APPEND layered ${target})
  endwhile()

  foreach(target IN LISTS layered)
    if(NOT TARGET ${target})
      continue()
    endif()
    set(links)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(values ${target} ${property})
      if(values)
        list(APPEND links ${values})
      endif()
    endforeach()
    foreach(link IN LISTS links)
      # The two generator expressions the tree uses around a target's name.
      string(REGEX REPLACE "^\\$<(LINK_ONLY|TARGET_NAME_IF_EXISTS):([^>]+)>$" "\\2" link "${link}")
      if(NOT TARGET ${link})
        continue()
      endif()
      get_target_property(aliased ${link} ALIASED_TARGET)
      if(aliased)
        set(link ${aliased})
      endif()
      if(DEFINED layer_of_${link} AND layer_of_${link} GREATER layer_of_${target})
        message(SEND_ERROR "${target} (layer ${layer_of_${target}}) links ${link} (layer ${layer_of_${link}}): "
                           "a library links a higher layer")
      endif()
    endforeach()
  endforeach()
endfunction()
