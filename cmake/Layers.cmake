# The layers and their arrows (CMakeLists.txt states them): the table, the
# libraries made from it, and what the walls read of it.

# pick6_arrows(layer [PUBLIC layer...] [PRIVATE layer...]): the layers that
# layer may include, PUBLIC those that its face includes. The layer named
# main is the program.
function(pick6_arrows layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PUBLIC;PRIVATE")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pick6_arrows(${layer}): PUBLIC or PRIVATE before ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set_property(GLOBAL APPEND PROPERTY pick6_layers ${layer})
  set_property(GLOBAL PROPERTY pick6_public_${layer} ${arg_PUBLIC})
  set_property(GLOBAL PROPERTY pick6_private_${layer} ${arg_PRIVATE})
endfunction()

# The libraries of layer's arrows, in out_public and out_private.
function(pick6_arrow_targets layer out_public out_private)
  get_property(public GLOBAL PROPERTY pick6_public_${layer})
  get_property(private GLOBAL PROPERTY pick6_private_${layer})
  list(TRANSFORM public PREPEND pick6_)
  list(TRANSFORM private PREPEND pick6_)
  set(${out_public} ${public} PARENT_SCOPE)
  set(${out_private} ${private} PARENT_SCOPE)
endfunction()

# Links target to the layers that layer's arrows name.
function(pick6_link_arrows target layer)
  pick6_arrow_targets(${layer} public private)
  target_link_libraries(${target} PUBLIC ${public} PRIVATE ${private})
endfunction()

# pick6_layer(layer [SOURCES file...] [FOLDER dir]): the layer's library,
# pick6_<layer>, its face the headers of FOLDER (the current source folder
# unless given), its insides those of FOLDER/src, linked as its arrows say.
# Without sources it is headers alone, an interface library. A layer with
# sources has pick6_<layer>_internal too, which adds the insides for the
# layer's own tests: the headers of src/, among them what exists only for
# those tests.
function(pick6_layer layer)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER" "SOURCES;PUBLIC;PRIVATE;LINKS")
  if(arg_PUBLIC OR arg_PRIVATE OR arg_LINKS OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "pick6_layer(${layer}): a layer's links are its arrows, in the table of CMakeLists.txt")
  endif()
  get_property(known GLOBAL PROPERTY pick6_layers)
  if(NOT layer IN_LIST known)
    message(FATAL_ERROR "the layer ${layer} has no arrows in CMakeLists.txt")
  endif()
  if(NOT arg_FOLDER)
    set(arg_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set_property(GLOBAL PROPERTY pick6_folder_${layer} ${arg_FOLDER})
  set(name pick6_${layer})
  pick6_arrow_targets(${layer} public private)
  if(NOT arg_SOURCES)
    if(private)
      message(FATAL_ERROR "the layer ${layer} is headers alone: its arrows are all PUBLIC")
    endif()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${arg_FOLDER})
    target_link_libraries(${name} INTERFACE ${public})
    return()
  endif()
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${arg_FOLDER} PRIVATE ${arg_FOLDER}/src)
  pick6_link_arrows(${name} ${layer})
  target_link_libraries(${name} PRIVATE pick6_conversion_warnings)
  pick6_flags(${name})
  add_library(${name}_internal INTERFACE)
  target_include_directories(${name}_internal INTERFACE ${arg_FOLDER}/src)
  target_link_libraries(${name}_internal INTERFACE ${name} ${private})
endfunction()
