# The browser build (emscripten): the game as build-web/game.js + game.wasm,
# its assets packed from a desktop build's content (the content tools run
# natively: VELMORA_WEB_ASSETS names their assets folder) into two packages,
# and the same program for node (velmora_node.js), which reads the real file
# system so that a headless run can be set beside the desktop's.
#
# The first package, game.data, holds what the start screen and the menu need
# (fonts, sounds, radio texts, the music list): the page loads it before the
# game starts. The late package, late.data with its file list late.json, holds
# the music and the voices: web/pre.js fetches it once the first frame is on
# screen, and the game waits for what is still arriving. The asset lists are
# read again at every build, so a changed asset repacks its package.
set(VELMORA_WEB_ASSETS "" CACHE PATH "The assets folder a desktop build made")
set(WEB_COMMON_LINK -sALLOW_MEMORY_GROWTH=1)

set(WEB_FIRST_ASSETS fonts sounds radio privacy music/tracks.txt)
set(WEB_LATE_ASSETS music voice-acts)
set(WEB_LATE_EXCLUDED "*/tracks.txt")

# For each asset folder or file: its packing mapping "<source>@/assets/<name>"
# in _mappings, and every file in it in _inputs (what the package depends on).
function(web_asset_mappings _mappings _inputs)
  set(mappings "")
  set(inputs "")
  foreach(name ${ARGN})
    set(source ${VELMORA_WEB_ASSETS}/${name})
    list(APPEND mappings "${source}@/assets/${name}")
    if(IS_DIRECTORY ${source})
      file(GLOB_RECURSE files CONFIGURE_DEPENDS ${source}/*)
      list(APPEND inputs ${files})
    else()
      list(APPEND inputs ${source})
    endif()
  endforeach()
  set(${_mappings} ${mappings} PARENT_SCOPE)
  set(${_inputs} ${inputs} PARENT_SCOPE)
endfunction()

web_asset_mappings(first_package_mappings first_package_inputs ${WEB_FIRST_ASSETS})
list(TRANSFORM first_package_mappings PREPEND "--preload-file=" OUTPUT_VARIABLE first_package_args)
web_asset_mappings(late_package_mappings late_package_inputs ${WEB_LATE_ASSETS})

# _main, and the page script's way to say whether assets are still arriving.
target_link_options(velmora PRIVATE ${WEB_COMMON_LINK} -sENVIRONMENT=web -lidbfs.js -sFORCE_FILESYSTEM=1
                    "-sEXPORTED_FUNCTIONS=_main,_velmora_set_assets_arriving"
                    --pre-js ${PROJECT_SOURCE_DIR}/web/pre.js
                    ${first_package_args})
set_target_properties(velmora PROPERTIES OUTPUT_NAME game SUFFIX ".js"
                      LINK_DEPENDS "${PROJECT_SOURCE_DIR}/web/pre.js;${first_package_inputs}")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
# file_packager writes its own loader (late.js) beside the file list; the page
# does not use the loader: web/pre.js reads the list and writes the files.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/late.data ${CMAKE_BINARY_DIR}/late.json
  COMMAND Python3::Interpreter ${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py ${CMAKE_BINARY_DIR}/late.data
          --preload ${late_package_mappings} --exclude ${WEB_LATE_EXCLUDED}
          --js-output=${CMAKE_BINARY_DIR}/late.js --separate-metadata
  COMMAND ${CMAKE_COMMAND} -E rename ${CMAKE_BINARY_DIR}/late.js.metadata ${CMAKE_BINARY_DIR}/late.json
  DEPENDS ${late_package_inputs}
  COMMENT "Packing the late assets (music, voices)"
  VERBATIM)
add_custom_target(velmora_late_package ALL DEPENDS ${CMAKE_BINARY_DIR}/late.data ${CMAKE_BINARY_DIR}/late.json)
add_dependencies(velmora velmora_late_package)

add_executable(velmora_node app/main.cpp)
target_link_libraries(velmora_node PRIVATE velmora_app)
target_link_options(velmora_node PRIVATE ${WEB_COMMON_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                    --pre-js ${PROJECT_SOURCE_DIR}/web/node_pre.js
                    # old emscripten fetches the wasm with node 18+'s fetch, which takes no file path
                    -sWASM_ASYNC_COMPILATION=0)
set_target_properties(velmora_node PROPERTIES SUFFIX ".js")
