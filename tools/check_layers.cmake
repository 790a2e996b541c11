# Fails when a source file includes a header of a layer above its own, or,
# inside the engine, of a folder ranked above its own.
#   cmake -DROOT=<project root> -P tools/check_layers.cmake
# Layers, bottom up: engine < kits < {game, progression, services, platform}
# < content < present < app. tests/ and bench/ may include anything.
# The generated deployment header holds the game's own settings: it sits with
# the game's layer, so the engine and the kits never see it.
# Inside the engine the folders have ranks of their own, bottom up: core <
# {device, store} < {render, anim, audio} < {physics, ui} < nav < the module
# list (engine/*.cpp, which wires them all). A file may include its own rank
# and those below, so core calls into no subsystem and each subsystem reaches
# the others only downward.
cmake_minimum_required(VERSION 3.20)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<project root> -P check_layers.cmake")
endif()

set(rank_engine 0)
set(rank_kits 1)
set(rank_game 2)
set(rank_progression 2)
set(rank_services 2)
set(rank_platform 2)
set(rank_content 3)
set(rank_present 4)
set(rank_app 5)
set(generated_deployment_settings.h 2)
set(inner_core 0)
set(inner_device 1)
set(inner_store 1)
set(inner_render 2)
set(inner_anim 2)
set(inner_audio 2)
set(inner_physics 3)
set(inner_ui 3)
set(inner_nav 4)
set(inner_top 5)
set(layers engine kits game progression services platform content present app)

set(sources)
foreach(layer ${layers})
  file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.hpp ${ROOT}/${layer}/*.cpp
       ${ROOT}/${layer}/*.inl ${ROOT}/${layer}/*.in)
  list(APPEND sources ${found})
endforeach()

# The engine folder a path of the tree lies in ("top" for the engine's own files).
function(inner_rank path out)
  set(rank "")
  if(path MATCHES "^engine/([^/]+)/")
    set(rank ${inner_${CMAKE_MATCH_1}})
    if(rank STREQUAL "")
      message(FATAL_ERROR "layer check: engine/${CMAKE_MATCH_1}/ has no rank; give it one in check_layers.cmake")
    endif()
  elseif(path MATCHES "^engine/[^/]+$")
    set(rank ${inner_top})
  endif()
  set(${out} "${rank}" PARENT_SCOPE)
endfunction()

set(violations 0)
foreach(file ${sources})
  string(REGEX MATCH "^[^/]+" own ${file})
  set(own_rank ${rank_${own}})
  get_filename_component(file_dir ${file} DIRECTORY)
  file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    set(target_rank "")
    if(DEFINED generated_${included})
      set(target_rank ${generated_${included}})
    else()
      string(REGEX MATCH "^[^/]+" top "${included}")
      if(NOT DEFINED rank_${top} OR NOT EXISTS ${ROOT}/${included})
        # Relative to the including file: resolve it against the tree.
        get_filename_component(resolved ${ROOT}/${file_dir}/${included} ABSOLUTE)
        file(RELATIVE_PATH resolved ${ROOT} ${resolved})
        string(REGEX MATCH "^[^/]+" top "${resolved}")
      endif()
      if(DEFINED rank_${top})
        set(target_rank ${rank_${top}})
      endif()
    endif()
    if(NOT target_rank STREQUAL "" AND target_rank GREATER own_rank)
      message("${file} includes ${included}: a layer above ${own}")
      math(EXPR violations "${violations} + 1")
    elseif(own STREQUAL "engine")
      # Within the engine: compare the folders' ranks.
      set(target_path "${included}")
      if(NOT EXISTS ${ROOT}/${included})
        get_filename_component(target_path ${ROOT}/${file_dir}/${included} ABSOLUTE)
        file(RELATIVE_PATH target_path ${ROOT} ${target_path})
      endif()
      inner_rank(${file} own_inner)
      inner_rank(${target_path} target_inner)
      if(NOT target_inner STREQUAL "" AND target_inner GREATER own_inner)
        message("${file} includes ${included}: a part of the engine above its own folder")
        math(EXPR violations "${violations} + 1")
      endif()
    endif()
  endforeach()
endforeach()

list(LENGTH sources checked)
if(violations GREATER 0)
  message(FATAL_ERROR "layer check: ${violations} upward include(s) in ${checked} files")
endif()
message("layer check: ${checked} files, no upward include")
